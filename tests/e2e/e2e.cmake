# The real intro on a virtual X server, checked as a viewer meets it:
# screenshots, keys, hiding and showing, Escape, a close request, the sound.
find_package(X11 REQUIRED)
add_executable(x_probe ${CMAKE_CURRENT_SOURCE_DIR}/e2e/x_probe.cpp)
target_link_libraries(x_probe PRIVATE X11::X11)
add_test(NAME e2e_viewer COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/viewer.sh $<TARGET_FILE:intro> $<TARGET_FILE:x_probe>)
set_tests_properties(e2e_viewer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
