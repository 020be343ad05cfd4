# Failed writes of xmrender and intro-capture: an error with a message, and
# no short or temporary file left behind.
add_test(NAME tools_failed_writes
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/failed_writes.sh $<TARGET_FILE:xmrender> $<TARGET_FILE:song_check>
                 $<TARGET_FILE:intro-capture> ${CMAKE_CURRENT_BINARY_DIR}/failed-writes)
set_tests_properties(tools_failed_writes PROPERTIES TIMEOUT 300)
