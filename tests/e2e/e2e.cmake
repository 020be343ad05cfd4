# The real intro on a virtual X server, checked as a viewer meets it:
# screenshots, keys, hiding and showing, Escape, a close request, the sound,
# the pictures and the sound compared with the headless capture and
# xmrender's render (e2e_match, which the Windows and browser tests use too).
find_package(X11 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
add_executable(x_probe ${CMAKE_CURRENT_SOURCE_DIR}/e2e/x_probe.cpp)
target_link_libraries(x_probe PRIVATE X11::X11)
add_executable(e2e_match ${CMAKE_CURRENT_SOURCE_DIR}/e2e/e2e_match.cpp)
target_link_libraries(e2e_match PRIVATE PkgConfig::FFTW3 PkgConfig::SDL2)
add_test(NAME e2e_viewer COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/viewer.sh $<TARGET_FILE:intro> $<TARGET_FILE:x_probe>
                                 $<TARGET_FILE:e2e_match> $<TARGET_FILE:intro-capture> $<TARGET_FILE:xmrender>
                                 ${CMAKE_SOURCE_DIR}/assets/music.xm)
# Exit 77 only with ALLOW_TEST_SKIPS=1 set (never in CI): a missing tool or display fails.
set_tests_properties(e2e_viewer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
