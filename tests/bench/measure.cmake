# The arithmetic of the faithfulness tools' measures (bench/*.py) on
# hand-made signals and results; no player runs. It computes with numpy,
# which scripts/setup installs for make test.
add_test(NAME bench_faithfulness_measures COMMAND ${CMAKE_CURRENT_LIST_DIR}/measure_test.py)
set_tests_properties(bench_faithfulness_measures PROPERTIES TIMEOUT 120)
