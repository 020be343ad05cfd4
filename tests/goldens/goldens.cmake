# The golden capture: chosen frames and the sound of a scripted run, by hash.
add_test(NAME golden_capture COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/goldens/golden_capture.sh $<TARGET_FILE:intro-capture>
         --check ${CMAKE_CURRENT_SOURCE_DIR}/goldens/capture.sha256)
set_tests_properties(golden_capture PROPERTIES TIMEOUT 300)

# The golden render: xmrender's WAV of the intro's song, by hash.
add_test(NAME golden_render COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/goldens/golden_render.sh $<TARGET_FILE:xmrender>
         ${CMAKE_SOURCE_DIR}/assets/music.xm --check ${CMAKE_CURRENT_SOURCE_DIR}/goldens/render.sha256)
