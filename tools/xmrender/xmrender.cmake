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
set(xmrender_dir ${CMAKE_CURRENT_LIST_DIR})

# The output file, the rendering in parts and the terminal (the backend's
# system_xmrender_sources, in this folder) serve both programs; the sound
# device xmrender plays to is the backend's system_xmrender_wave_sources.
set(xmrender_sources ${xmrender_dir}/xmrender.cpp ${xmrender_dir}/play.cpp)
set(xmrender_system_sources ${system_xmrender_sources})
list(TRANSFORM xmrender_system_sources PREPEND ${xmrender_dir}/)
list(APPEND xmrender_sources ${xmrender_system_sources})

add_executable(xmrender ${xmrender_sources} ${system_xmrender_wave_sources})
target_link_libraries(xmrender PRIVATE tools_common music platform_headless_core ${system_xmrender_wave_libraries})
# Where the backend names a separate player (Linux), it is built beside the
# renderer, with the same sources and the backend's wave device.
if(system_xmrender_player_sources)
  add_executable(xmrender-play ${xmrender_sources} ${system_xmrender_player_sources})
  target_link_libraries(xmrender-play PRIVATE tools_common music platform_headless_core PkgConfig::SDL2)
  # Whoever builds the renderer gets the player beside it.
  add_dependencies(xmrender xmrender-play)
endif()
if(INTRO_SYSTEM STREQUAL "windows")
  windows_program_resources(xmrender "${ASSETS_TITLE}'s XM player: a song to a WAV file, or to the speakers"
                            ${CMAKE_BINARY_DIR}/generated/main_icon.ico)
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize" AND NOT INTRO_SYSTEM STREQUAL "web")
  target_link_options(xmrender PRIVATE -static)
endif()
