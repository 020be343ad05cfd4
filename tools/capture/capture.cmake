# intro-capture: the real intro on the headless backend, recorded frame by frame.
# PNG frames need libpng, which the Windows and browser builds go without
# (PPM frames only there); the video needs ffmpeg run as a program of its own, which only
# the POSIX build does. The backend says which of these files its system
# takes, and what they link (system_capture_sources, system_capture_libraries).
set(capture_dir ${CMAKE_CURRENT_LIST_DIR})
set(capture_sources ${capture_dir}/intro_capture.cpp ${capture_dir}/capture_audio.cpp)
set(capture_system_sources ${system_capture_sources})
list(TRANSFORM capture_system_sources PREPEND ${capture_dir}/)
add_executable(intro-capture ${capture_sources} ${capture_system_sources})
target_link_libraries(intro-capture PRIVATE tools_common intro_core music platform_headless ${system_capture_libraries})
