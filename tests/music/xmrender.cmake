# The renderer as a program: its command line on a small fixture song, and
# real songs: Debian's heroes-sound-tracks package is fetched into the build
# folder and every song in it is rendered by xmrender for 30 seconds (all
# load, none crashes, none is silent), then damaged copies of each (cut short
# at several points, bytes changed), which must load or be refused cleanly.
# A failed download fails both; they print "SKIPPED:" and are reported as
# skipped only when ALLOW_TEST_SKIPS=1 is set in the environment.
add_executable(song_check ${CMAKE_CURRENT_LIST_DIR}/song_check.cpp)

set(real_songs_dir ${CMAKE_BINARY_DIR}/heroes-sound-tracks)
add_test(NAME music_fetch_real_songs
         COMMAND ${CMAKE_COMMAND} -DWORK=${real_songs_dir} -P ${CMAKE_CURRENT_LIST_DIR}/scripts/fetch_real_songs.cmake)
set_tests_properties(music_fetch_real_songs PROPERTIES FIXTURES_SETUP real_songs TIMEOUT 600
                     SKIP_REGULAR_EXPRESSION "SKIPPED:")
add_test(NAME music_render_real_songs
         COMMAND ${CMAKE_COMMAND} -DWORK=${real_songs_dir} -DXMRENDER=$<TARGET_FILE:xmrender>
                 -DSONG_CHECK=$<TARGET_FILE:song_check> -P ${CMAKE_CURRENT_LIST_DIR}/scripts/render_real_songs.cmake)
set_tests_properties(music_render_real_songs PROPERTIES FIXTURES_REQUIRED real_songs TIMEOUT 900
                     SKIP_REGULAR_EXPRESSION "SKIPPED:")

add_test(NAME music_xmrender_command_line
         COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR} -DXMRENDER=$<TARGET_FILE:xmrender>
                 -DSONG_CHECK=$<TARGET_FILE:song_check> -P ${CMAKE_CURRENT_LIST_DIR}/scripts/xmrender_cli.cmake)

# The complete-mode golden's song is what song_check writes (it is checked in
# for the Windows and browser builds, which do not build song_check).
add_test(NAME golden_full_song_is_generated
         COMMAND sh -c "\"$0\" complete-fixture \"$1\" && cmp \"$1\" \"$2\""
                 $<TARGET_FILE:song_check> ${CMAKE_BINARY_DIR}/complete.xm ${CMAKE_SOURCE_DIR}/tests/goldens/complete.xm)

# The intro's own song keeps to what the player plays.
add_test(NAME music_intro_song_plays_as_written COMMAND xmrender --check ${CMAKE_SOURCE_DIR}/assets/music.xm)

add_test(NAME music_xmrender_channels
         COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR} -DXMRENDER=$<TARGET_FILE:xmrender>
                 -DSONG_CHECK=$<TARGET_FILE:song_check> -P ${CMAKE_CURRENT_LIST_DIR}/scripts/xmrender_channels.cmake)

# --play under a pseudo-terminal, on SDL's disk audio driver (the sound it
# plays goes into a file): the status line, the keys, the ways out and the
# sound. It plays in real time, about ten seconds in all.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME music_xmrender_play
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/scripts/xmrender_play.py $<TARGET_FILE:xmrender>
                 $<TARGET_FILE:song_check> ${CMAKE_CURRENT_BINARY_DIR}/xmrender-play)
set_tests_properties(music_xmrender_play PROPERTIES TIMEOUT 120)
