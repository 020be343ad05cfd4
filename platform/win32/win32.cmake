# The Windows backend on DirectDraw, GDI, wave-out and Win32: its own files and
# the shared ones it uses, listed one by one.
add_library(platform_win32 STATIC
  platform/win32/display.cpp
  platform/win32/resources.cpp
  platform/win32/surfaces.cpp
  platform/win32/threads.cpp
  platform/win32/wave.cpp
  platform/win32/win32_decode.cpp
  platform/win32/window.cpp
  platform/common/background_thread.cpp
  platform/common/flip_pacing.cpp)
target_link_libraries(platform_win32 PUBLIC ddraw dxguid winmm gdi32 user32)
