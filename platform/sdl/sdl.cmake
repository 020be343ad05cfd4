# The Linux backend on SDL2: its own files and the shared ones it uses, listed
# one by one, so a new file joins only because a line here names it.
add_library(platform_sdl STATIC
  platform/sdl/sdl_display.cpp
  platform/sdl/sdl_thread.cpp
  platform/sdl/sdl_window.cpp
  platform/sdl/sdl_wave.cpp
  platform/sdl/sdl_decode.cpp
  platform/common/background_thread.cpp
  platform/common/clock.cpp
  platform/common/embedded.cpp
  platform/common/flip_loop.cpp
  platform/common/flip_pacing.cpp
  platform/common/memory_surface.cpp
  platform/common/memory_surface_load.cpp
  platform/common/posix_thread.cpp
  platform/common/resource_table.cpp)
target_link_libraries(platform_sdl PUBLIC PkgConfig::SDL2 embedded_resources Threads::Threads ${CMAKE_DL_LIBS})
