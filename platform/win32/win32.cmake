# The Windows backend on DirectDraw, GDI, wave-out and Win32: its own files and
# the shared ones it uses, listed one by one.
add_library(platform_win32 STATIC
  platform/win32/win32_display.cpp
  platform/win32/win32_resources.cpp
  platform/win32/win32_surfaces.cpp
  platform/win32/win32_thread.cpp
  platform/win32/win32_wave.cpp
  platform/win32/win32_decode.cpp
  platform/win32/win32_window.cpp
  platform/common/background_thread.cpp
  platform/common/clock.cpp
  platform/common/flip_loop.cpp
  platform/common/flip_pacing.cpp)
target_link_libraries(platform_win32 PUBLIC ddraw dxguid winmm gdi32 user32)
