# The Linux backend on SDL2, and what the build takes on Linux.
#
# The Linux release (make dist, in build-dist-linux/) links SDL2 into its
# programs: an SDL built by scripts/sdl-static that opens the desktop's own
# libraries (X11, Wayland, PulseAudio, PipeWire, ALSA) at run time, found
# through CMAKE_PREFIX_PATH. The C++ runtime goes in too: older
# distributions carry an older one. Such a program needs only the C library.
option(STATIC_SDL "Link SDL2 (scripts/sdl-static), libstdc++ and libgcc into the programs" OFF)
find_package(PkgConfig REQUIRED)
if(STATIC_SDL)
  find_package(SDL2 CONFIG REQUIRED)
  add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
  add_link_options(-static-libstdc++ -static-libgcc $<$<CONFIG:Release>:-s>)
else()
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
endif()

# The backend: its own files and the shared ones it uses, listed one by one,
# so a new file joins only because a line here names it.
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

# The intro: the logic on this backend.
function(add_intro_program)
  add_executable(intro shell/main.cpp)
  target_link_libraries(intro PRIVATE intro_core music platform_sdl)
endfunction()

# The headless backend decodes the pictures with SDL.
set(system_decode_sources platform/sdl/sdl_decode.cpp)
set(system_decode_libraries PkgConfig::SDL2)
# The tools' per-system files, in each tool's folder: POSIX files, xmrender
# rendering a long song in parts in processes of their own, intro-capture's
# PNG frames (libpng) and its video through ffmpeg, a program of its own.
set(system_files_sources files_posix.cpp)
set(system_xmrender_sources output_file_posix.cpp render_parts_posix.cpp terminal_posix.cpp)
# A static xmrender cannot load SDL, so its --play hands the song to
# xmrender-play beside it, which plays through SDL's wave device.
set(system_xmrender_wave_sources tools/xmrender/system_wave_elsewhere.cpp)
set(system_xmrender_wave_libraries "")
set(system_xmrender_player_sources tools/xmrender/system_wave_sdl.cpp platform/sdl/sdl_wave.cpp)
find_package(PNG REQUIRED)
set(system_capture_sources frame_png.cpp capture_system_posix.cpp)
set(system_capture_libraries PNG::PNG)
# The tests: the suites are built; a test limits its memory through POSIX
# and runs xmrender as it stands.
set(system_test_suites ON)
set(system_test_support_sources memory_limit_posix.cpp)
set(system_xmrender_command ${CMAKE_BINARY_DIR}/xmrender)
