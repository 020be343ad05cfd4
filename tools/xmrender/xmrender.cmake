# xmrender: renders an XM file to WAV with the intro's music player, through
# the same render that fills the intro's ring and with no wave device, and
# plays one (--play) through the platform's wave device as the intro does:
# SDL on Linux, wave-out on Windows; the browser build has none. It takes the
# headless backend's core for the rest of the platform (the device given
# here comes first, so the headless one is used only where none is given).
# Unless a sanitizer is on, it is linked statically: a render takes
# milliseconds, and the dynamic loader's work at every start would be a good
# part of them. A static program cannot load SDL, so on Linux --play runs
# xmrender-play, the same sources linked with SDL's wave device, from the
# same folder. Its files and its parts in processes of their own are the
# system's: on Windows and under node one process renders the whole file.
set(xmrender_dir ${CMAKE_CURRENT_LIST_DIR})

set(xmrender_sources ${xmrender_dir}/xmrender.cpp ${xmrender_dir}/play.cpp)
if(WIN32)
  list(APPEND xmrender_sources ${xmrender_dir}/output_file_win32.cpp ${xmrender_dir}/render_parts_single.cpp
       ${xmrender_dir}/terminal_win32.cpp ${xmrender_dir}/system_wave_win32.cpp
       ${CMAKE_SOURCE_DIR}/platform/win32/win32_wave.cpp)
elseif(EMSCRIPTEN)
  list(APPEND xmrender_sources ${xmrender_dir}/output_file_posix.cpp ${xmrender_dir}/render_parts_single.cpp
       ${xmrender_dir}/terminal_posix.cpp ${xmrender_dir}/system_wave_none.cpp)
else()
  list(APPEND xmrender_sources ${xmrender_dir}/output_file_posix.cpp ${xmrender_dir}/render_parts_posix.cpp
       ${xmrender_dir}/terminal_posix.cpp)
endif()

if(WIN32 OR EMSCRIPTEN)
  add_executable(xmrender ${xmrender_sources})
else()
  add_executable(xmrender ${xmrender_sources} ${xmrender_dir}/system_wave_elsewhere.cpp)
  add_executable(xmrender-play ${xmrender_sources} ${xmrender_dir}/system_wave_sdl.cpp
                 ${CMAKE_SOURCE_DIR}/platform/sdl/sdl_wave.cpp)
  target_link_libraries(xmrender-play PRIVATE tools_common music platform_headless_core PkgConfig::SDL2)
  # Whoever builds the renderer gets the player beside it.
  add_dependencies(xmrender xmrender-play)
endif()
target_link_libraries(xmrender PRIVATE tools_common music platform_headless_core)
if(WIN32)
  target_link_libraries(xmrender PRIVATE winmm)
  windows_program_resources(xmrender "${ASSETS_TITLE}'s XM player: a song to a WAV file, or to the speakers"
                            ${CMAKE_BINARY_DIR}/generated/main_icon.ico)
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize" AND NOT EMSCRIPTEN)
  target_link_options(xmrender PRIVATE -static)
endif()
