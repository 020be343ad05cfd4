# intro_music_test.cpp compares the intro's sound with xmrender's render.
add_dependencies(shell_tests xmrender)
