# web_kit_mod: the browser build's headless capture (WebAssembly, under node)
# built from the tests' kit with a MOD song (tests/assets/modkit.cmake), four
# seconds of the intro: its sound is the Linux xmrender's render of the same
# MOD, byte for byte.
include(${CMAKE_SOURCE_DIR}/tests/assets/modkit.cmake)
add_modkit_capture(${HOST_BUILD_DIR}/tests/song_check)
add_test(NAME web_kit_mod
  COMMAND ${CMAKE_SOURCE_DIR}/tests/assets/scripts/kit_mod_capture.sh $<TARGET_FILE:intro-capture-modkit>
          ${HOST_BUILD_DIR}/xmrender ${MODKIT_SONG} ${CMAKE_CURRENT_BINARY_DIR}/kit_mod_capture
          ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(web_kit_mod PROPERTIES TIMEOUT 300)

set(WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "The browser build's page (make web)")
# web_kit_mod_e2e: the page built from the same kit (WEB_PAGE_DIR/modkit,
# made by make test-web) in headless Chromium: the sound its worklet played
# is the Linux xmrender's render of the MOD. Alone, for the sound it watches.
add_test(NAME web_kit_mod_e2e COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/web/kit_mod_e2e.mjs ${WEB_PAGE_DIR}/modkit
                                      ${HOST_BUILD_DIR}/tests/e2e_match ${HOST_BUILD_DIR}/xmrender
                                      "${WEB_PAGE_DIR}/kit copy/MOD/song.mod")
set_tests_properties(web_kit_mod_e2e PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
