# intro-capture on displays of 60, 120 and 144 Hz: the same frames and the
# same length of sound, as the flips are paced to 60 a second; a control on a
# 30 Hz display must give other frames.
add_test(NAME capture_refresh_rates
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/capture_refresh_rates.sh $<TARGET_FILE:intro-capture>)
set_tests_properties(capture_refresh_rates PROPERTIES TIMEOUT 300)
