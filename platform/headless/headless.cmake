# The headless backend, for the tests and the tools. It needs no video, but
# decodes the pictures with the system's own decoder (the backend's
# system_decode_sources and system_decode_libraries: SDL on Linux, GDI on
# Windows, the browser build's own reader under emscripten), which is kept
# apart: what needs no pictures (xmrender) links platform_headless_core alone.
add_library(platform_headless_core STATIC
  platform/headless/headless_display.cpp
  platform/headless/headless_machine.cpp
  platform/headless/headless_resources.cpp
  platform/headless/headless_thread.cpp
  platform/headless/headless_window.cpp
  platform/headless/headless_wave.cpp
  platform/common/background_thread.cpp
  platform/common/embedded.cpp
  platform/common/flip_loop.cpp
  platform/common/flip_pacing.cpp
  platform/common/memory_surface.cpp
  platform/common/posix_thread.cpp)
target_link_libraries(platform_headless_core PUBLIC embedded_resources Threads::Threads)
add_library(platform_headless STATIC ${system_decode_sources} platform/common/memory_surface_load.cpp)
target_link_libraries(platform_headless PUBLIC platform_headless_core ${system_decode_libraries})
