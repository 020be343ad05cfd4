# The browser backend on emscripten: its own files and the shared ones it
# uses, listed one by one. The page itself is built by web_page.cmake.
add_library(platform_web STATIC
  platform/web/web_background.cpp
  platform/web/web_decode.cpp
  platform/web/web_display.cpp
  platform/web/web_wave.cpp
  platform/web/web_thread.cpp
  platform/web/web_window.cpp
  platform/common/embedded.cpp
  platform/common/flip_loop.cpp
  platform/common/flip_pacing.cpp
  platform/common/memory_surface.cpp
  platform/common/memory_surface_load.cpp
  platform/common/resource_table.cpp)
target_link_libraries(platform_web PUBLIC embedded_resources)
