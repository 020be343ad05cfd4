# The real intro on a virtual X server: Escape ends it with status 1.
add_test(NAME e2e_escape_exits COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/escape_exits.sh $<TARGET_FILE:intro>)
set_tests_properties(e2e_escape_exits PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
