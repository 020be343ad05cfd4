# intro-capture: the real intro on the headless backend, recorded frame by frame.
find_package(PNG REQUIRED)
add_executable(intro-capture tools/intro_capture.cpp tools/capture_audio.cpp tools/wav_file.cpp)
target_link_libraries(intro-capture PRIVATE intro_core music platform_headless PNG::PNG)
