# intro-capture: the real intro on the headless backend, recorded frame by frame.
# PNG frames need libpng, which the Windows and browser builds go without
# (PPM frames only there); the video needs ffmpeg run as a program of its own, which only
# the POSIX build does.
if(WIN32)
  add_executable(intro-capture tools/intro_capture.cpp tools/capture_audio.cpp
                 tools/frame_png_none.cpp tools/capture_system_win32.cpp)
  target_link_libraries(intro-capture PRIVATE tools_common intro_core music platform_headless)
elseif(EMSCRIPTEN)
  # The browser build's, run under node by its tests: no libpng there either.
  add_executable(intro-capture tools/intro_capture.cpp tools/capture_audio.cpp
                 tools/frame_png_none.cpp tools/capture_system_node.cpp)
  target_link_libraries(intro-capture PRIVATE tools_common intro_core music platform_headless)
else()
  find_package(PNG REQUIRED)
  add_executable(intro-capture tools/intro_capture.cpp tools/capture_audio.cpp
                 tools/frame_png.cpp tools/capture_system_posix.cpp)
  target_link_libraries(intro-capture PRIVATE tools_common intro_core music platform_headless PNG::PNG)
endif()
