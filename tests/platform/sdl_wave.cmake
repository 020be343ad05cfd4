# The SDL wave device, checked on SDL's own disk and dummy audio drivers, so
# no sound card is needed; with the player on it, the disk driver's file is
# compared with xmrender's render. It links the real backend, so it is a
# program of its own beside platform_tests.
add_executable(sdl_wave_tests ${CMAKE_CURRENT_LIST_DIR}/sdl_wave_check.cpp)
target_link_libraries(sdl_wave_tests PRIVATE music platform_sdl GTest::gtest_main)
target_compile_definitions(sdl_wave_tests PRIVATE BUILD_DIR="${CMAKE_BINARY_DIR}" SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(sdl_wave_tests xmrender)
gtest_discover_tests(sdl_wave_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
