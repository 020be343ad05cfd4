# The golden capture: chosen frames and the sound of a scripted run, by hash.
# The golden render: xmrender's WAV of the intro's song, by hash; and the
# complete-mode golden render: xmrender --full's WAV of complete.xm, a short
# song that uses every effect family complete mode plays.
# The Windows build runs both under Wine, the browser build under node: its
# render must give the golden hash; its capture (PPM frames, its only format)
# must give the frames of the Linux build's capture of the same run and the
# golden sound (capture_matches_linux.sh).
if(CMAKE_CROSSCOMPILING)
  add_test(NAME golden_render
           COMMAND ${CMAKE_COMMAND} -E env RUNNER=${CMAKE_CROSSCOMPILING_EMULATOR}
                   ${CMAKE_CURRENT_SOURCE_DIR}/goldens/golden_render.sh $<TARGET_FILE:xmrender>
                   ${CMAKE_SOURCE_DIR}/assets/music.xm --check ${CMAKE_CURRENT_SOURCE_DIR}/goldens/render.sha256)
  set_tests_properties(golden_render PROPERTIES TIMEOUT 300)
  add_test(NAME golden_render_full
           COMMAND ${CMAKE_COMMAND} -E env RUNNER=${CMAKE_CROSSCOMPILING_EMULATOR}
                   ${CMAKE_CURRENT_SOURCE_DIR}/goldens/golden_render.sh $<TARGET_FILE:xmrender>
                   ${CMAKE_CURRENT_SOURCE_DIR}/goldens/complete.xm --full
                   --check ${CMAKE_CURRENT_SOURCE_DIR}/goldens/render_full.sha256)
  set_tests_properties(golden_render_full PROPERTIES TIMEOUT 300)
  add_test(NAME golden_capture
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/goldens/capture_matches_linux.sh ${HOST_BUILD_DIR}/intro-capture
                   $<TARGET_FILE:intro-capture> ${CMAKE_CROSSCOMPILING_EMULATOR}
                   ${CMAKE_CURRENT_SOURCE_DIR}/goldens/capture.sha256)
  set_tests_properties(golden_capture PROPERTIES TIMEOUT 600)
else()
  add_test(NAME golden_capture COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/goldens/golden_capture.sh $<TARGET_FILE:intro-capture>
           --check ${CMAKE_CURRENT_SOURCE_DIR}/goldens/capture.sha256)
  set_tests_properties(golden_capture PROPERTIES TIMEOUT 300)
  add_test(NAME golden_render COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/goldens/golden_render.sh $<TARGET_FILE:xmrender>
           ${CMAKE_SOURCE_DIR}/assets/music.xm --check ${CMAKE_CURRENT_SOURCE_DIR}/goldens/render.sha256)
  add_test(NAME golden_render_full
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/goldens/golden_render.sh $<TARGET_FILE:xmrender>
                   ${CMAKE_CURRENT_SOURCE_DIR}/goldens/complete.xm --full
                   --check ${CMAKE_CURRENT_SOURCE_DIR}/goldens/render_full.sha256)
endif()
