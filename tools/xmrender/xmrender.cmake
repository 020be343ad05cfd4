# xmrender: renders an XM file to WAV with the intro's music player on the headless wave device.
# It takes the headless backend without its picture decoding, so nothing of
# SDL; and, unless a sanitizer is on, it is linked statically: a render takes
# milliseconds, and the dynamic loader's work at every start would be a good
# part of them. Its files and its parts in processes of their own are the
# system's: on Windows and under node one process renders the whole file.
set(xmrender_dir ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  set(xmrender_system_sources ${xmrender_dir}/output_file_win32.cpp ${xmrender_dir}/render_parts_single.cpp)
elseif(EMSCRIPTEN)
  set(xmrender_system_sources ${xmrender_dir}/output_file_posix.cpp ${xmrender_dir}/render_parts_single.cpp)
else()
  set(xmrender_system_sources ${xmrender_dir}/output_file_posix.cpp ${xmrender_dir}/render_parts_posix.cpp)
endif()
add_executable(xmrender ${xmrender_dir}/xmrender.cpp ${xmrender_system_sources})
target_link_libraries(xmrender PRIVATE tools_common music platform_headless_core)
if(WIN32)
  windows_program_resources(xmrender "Brontavel / Quorimanth's XM player: a song to a WAV file"
                            ${CMAKE_BINARY_DIR}/generated/main_icon.ico)
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize" AND NOT EMSCRIPTEN)
  target_link_options(xmrender PRIVATE -static)
endif()
