# Where intro-capture's run ends: after every text pair, after S seconds,
# or at a key's Escape, each followed by the wipe and the end picture; and
# what it refuses.
add_test(NAME capture_run_end
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/capture_run_end.sh $<TARGET_FILE:intro-capture>)
