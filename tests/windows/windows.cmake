# Tests of the Windows build (cross-built, run under Wine):
# - windows_imports: intro.exe and xmrender.exe import only Windows' own
#   libraries (objdump's DLL Name list), so they start on a bare Windows;
# - windows_resources: intro.exe and xmrender.exe carry their manifest (run as
#   the user, Windows 10 and 11 supported, aware of each monitor's scale),
#   their version resource and the icon, read back with windres;
# - windows_wide_loops: intro.exe and xmrender.exe hold the 256- and 512-bit
#   forms of their loops, and none moves a wide register to or from the
#   stack with an aligned move (the stack is only 16-byte aligned there);
# - windows_xmrender_matches_linux: xmrender.exe writes the bytes of the Linux
#   xmrender for songs of several kinds, to a file, to standard output and
#   with --jobs;
# - windows_e2e: the intro under Wine on a virtual X server, as a viewer meets it,
#   its pictures and sound compared with the Linux build's headless capture and
#   xmrender's render;
# - windows_screen_e2e: the intro under Wine on X servers without the 320x240
#   mode (no virtual desktop): the picture scaled by whole factors, centred,
#   black around, the keys, the end picture, Alt+Enter into a window and back.
find_program(MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME windows_imports
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP}
                 "-DPROGRAMS=$<TARGET_FILE:intro>;$<TARGET_FILE:xmrender>;$<TARGET_FILE:intro-capture>"
                 -P ${CMAKE_CURRENT_LIST_DIR}/scripts/check_imports.cmake)

set(version_commas ${ASSETS_VERSION}.0)
string(REPLACE "." ", " version_commas ${version_commas})
add_test(NAME windows_resources
         COMMAND ${CMAKE_COMMAND} -DWINDRES=${CMAKE_RC_COMPILER} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/resources
                 -DVERSION=${ASSETS_VERSION}.0 "-DVERSION_COMMAS=${version_commas}"
                 "-DPROGRAMS=intro=$<TARGET_FILE:intro>=${ASSETS_TITLE}, a real-time intro;xmrender=$<TARGET_FILE:xmrender>=${ASSETS_TITLE}'s XM player: a song to a WAV file, or to the speakers"
                 -P ${CMAKE_CURRENT_LIST_DIR}/scripts/check_resources.cmake)

add_test(NAME windows_wide_loops
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/wide-loops
                 "-DPROGRAMS=$<TARGET_FILE:intro>;$<TARGET_FILE:xmrender>"
                 -P ${CMAKE_CURRENT_LIST_DIR}/scripts/check_wide_loops.cmake)

add_test(NAME windows_xmrender_matches_linux
         COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/xmrender-matches
                 "-DWINDOWS_XMRENDER=${CMAKE_CROSSCOMPILING_EMULATOR};$<TARGET_FILE:xmrender>"
                 -DLINUX_XMRENDER=${HOST_BUILD_DIR}/xmrender -DSONG_CHECK=${HOST_BUILD_DIR}/tests/song_check
                 -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/scripts/xmrender_matches_linux.cmake)
set_tests_properties(windows_xmrender_matches_linux PROPERTIES TIMEOUT 600)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/intro_e2e.sh)
  add_test(NAME windows_e2e COMMAND ${CMAKE_CURRENT_LIST_DIR}/intro_e2e.sh $<TARGET_FILE:intro> ${HOST_BUILD_DIR}/tests/x_probe
                                    ${HOST_BUILD_DIR}/tests/e2e_match ${HOST_BUILD_DIR}/intro-capture
                                    ${HOST_BUILD_DIR}/xmrender ${CMAKE_SOURCE_DIR}/assets/music.xm)
  # Exit 77 only with ALLOW_TEST_SKIPS=1 set (never in CI): a missing tool or display fails.
  # Alone, so that the sound Wine hands to the server is not starved by the other tests.
  set_tests_properties(windows_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
  add_test(NAME windows_screen_e2e
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/intro_screen_e2e.sh $<TARGET_FILE:intro> ${HOST_BUILD_DIR}/tests/x_probe
                   ${HOST_BUILD_DIR}/tests/e2e_match ${HOST_BUILD_DIR}/intro-capture
                   ${HOST_BUILD_DIR}/xmrender ${CMAKE_SOURCE_DIR}/assets/music.xm)
  set_tests_properties(windows_screen_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
endif()
