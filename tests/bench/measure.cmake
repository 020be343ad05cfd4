# The arithmetic of the faithfulness tools' measures (bench/*.py) on
# hand-made signals and results; no player runs. It needs python3-numpy,
# which only those tools install (scripts/setup faithfulness): without it
# the test is reported as skipped.
add_test(NAME bench_faithfulness_measures COMMAND ${CMAKE_CURRENT_LIST_DIR}/measure_test.py)
set_tests_properties(bench_faithfulness_measures PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
