# xmrender: renders an XM file to WAV with the intro's music player on the
# headless wave device, and plays one (--play) on the system's own: SDL on
# Linux, wave-out on Windows. Both devices are the platform's own files,
# compiled once more for xmrender with their entry points renamed, and
# tools/xmrender/wave_switch.cpp hands the player's calls to the one chosen.
# It takes the headless backend without its picture decoding. Unless a
# sanitizer is on, it is linked statically: a render takes milliseconds, and
# the dynamic loader's work at every start would be a good part of them. A
# static program cannot load SDL, so on Linux --play runs xmrender-play, the
# same sources linked with SDL, from the same folder. Its files and its parts
# in processes of their own are the system's: on Windows and under node one
# process renders the whole file.
set(xmrender_dir ${CMAKE_CURRENT_LIST_DIR})

# A device's file with its platform_wave_* entry points named prefix_wave_*.
function(xmrender_wave_device name source prefix)
  add_library(${name} OBJECT ${source})
  foreach(entry open write_ring position reset close)
    target_compile_definitions(${name} PRIVATE platform_wave_${entry}=${prefix}_wave_${entry})
  endforeach()
endfunction()
xmrender_wave_device(xmrender_headless_wave ${CMAKE_SOURCE_DIR}/platform/headless/headless_wave.cpp headless_device)

set(xmrender_sources ${xmrender_dir}/xmrender.cpp ${xmrender_dir}/play.cpp ${xmrender_dir}/wave_switch.cpp
    $<TARGET_OBJECTS:xmrender_headless_wave>)
# The output file, the rendering in parts and the terminal: the backend's
# system_xmrender_sources.
set(xmrender_system_sources ${system_xmrender_sources})
list(TRANSFORM xmrender_system_sources PREPEND ${xmrender_dir}/)
list(APPEND xmrender_sources ${xmrender_system_sources})
if(WIN32)
  xmrender_wave_device(xmrender_system_wave ${CMAKE_SOURCE_DIR}/platform/win32/win32_wave.cpp system_device)
  list(APPEND xmrender_sources ${xmrender_dir}/system_wave_win32.cpp $<TARGET_OBJECTS:xmrender_system_wave>)
elseif(EMSCRIPTEN)
  list(APPEND xmrender_sources ${xmrender_dir}/system_wave_none.cpp)
endif()

if(WIN32 OR EMSCRIPTEN)
  add_executable(xmrender ${xmrender_sources})
else()
  add_executable(xmrender ${xmrender_sources} ${xmrender_dir}/system_wave_elsewhere.cpp)
  xmrender_wave_device(xmrender_system_wave ${CMAKE_SOURCE_DIR}/platform/sdl/sdl_wave.cpp system_device)
  target_link_libraries(xmrender_system_wave PRIVATE PkgConfig::SDL2)
  add_executable(xmrender-play ${xmrender_sources} ${xmrender_dir}/system_wave_sdl.cpp
                 $<TARGET_OBJECTS:xmrender_system_wave>)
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
