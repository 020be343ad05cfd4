# The real intro with no display to open, and with a display but no sound
# device: each ends at its own start-up step with its message and status 0,
# without ALSA's own lines (no_display.sh). The timeout is only a safety net.
add_test(NAME intro_no_display COMMAND ${CMAKE_CURRENT_LIST_DIR}/no_display.sh $<TARGET_FILE:intro>)
set_tests_properties(intro_no_display PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
