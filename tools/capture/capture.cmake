# intro-capture: the real intro on the headless backend, recorded frame by frame.
# PNG frames need libpng, which the Windows and browser builds go without
# (PPM frames only there); the video needs ffmpeg run as a program of its own, which only
# the POSIX build does.
set(capture_dir ${CMAKE_CURRENT_LIST_DIR})
set(capture_sources ${capture_dir}/intro_capture.cpp ${capture_dir}/capture_audio.cpp)
if(WIN32)
  add_executable(intro-capture ${capture_sources} ${capture_dir}/frame_png_none.cpp
                 ${capture_dir}/capture_system_win32.cpp)
  target_link_libraries(intro-capture PRIVATE tools_common intro_core music platform_headless)
elseif(EMSCRIPTEN)
  # The browser build's, run under node by its tests: no libpng there either.
  add_executable(intro-capture ${capture_sources} ${capture_dir}/frame_png_none.cpp
                 ${capture_dir}/capture_system_node.cpp)
  target_link_libraries(intro-capture PRIVATE tools_common intro_core music platform_headless)
else()
  find_package(PNG REQUIRED)
  add_executable(intro-capture ${capture_sources} ${capture_dir}/frame_png.cpp ${capture_dir}/capture_system_posix.cpp)
  target_link_libraries(intro-capture PRIVATE tools_common intro_core music platform_headless PNG::PNG)
endif()
