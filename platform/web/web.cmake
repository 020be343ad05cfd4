# The browser backend on emscripten, and what the build takes in the browser.
#
# The browser build (emcmake, Debian's emscripten): no SDL; the pixel loops
# and the mixer use the browser's 128-bit SIMD. The page itself has no
# threads (a plain static server cannot send the headers they need); the
# test build (WEB_THREADS) runs the suites under node, where threads work.
option(WEB_THREADS "Build with threads, for the test suites under node" OFF)
add_compile_options(-msimd128)
add_link_options(-sALLOW_MEMORY_GROWTH=1)
if(WEB_THREADS)
  add_compile_options(-pthread)
  # Threads come from a pool made at start: node starts no new worker
  # while the main thread is busy. NODERAWFS gives the tools the files of
  # the machine they run on.
  add_link_options(-pthread -sPTHREAD_POOL_SIZE=8 -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
                   -sENVIRONMENT=node,worker -sTOTAL_STACK=1048576 -Wno-pthreads-mem-growth)
  # Tests run the programs through build-web-tests/node-run PROGRAM.js [ARGUMENTS...].
  program_runner(node-run "#!/bin/sh\nexec node --require '@CMAKE_SOURCE_DIR@/tests/web/blocking_output.cjs' \"$@\"\n")
endif()

# The backend: its own files and the shared ones it uses, listed one by one.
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

# The intro: the page (web_page.cmake); the test build has threads and makes
# none.
function(add_intro_program)
  if(NOT WEB_THREADS)
    include(${CMAKE_SOURCE_DIR}/platform/web/web_page.cmake)
  endif()
endfunction()

# The headless backend decodes the pictures with the browser build's own
# reader.
set(system_decode_sources platform/web/web_decode.cpp)
set(system_decode_libraries "")
# The tools' per-system files, in each tool's folder: POSIX files (node's),
# xmrender rendering a whole song in its one process, intro-capture with PPM
# frames only (no libpng) and no video.
set(system_files_sources files_posix.cpp)
set(system_xmrender_sources output_file_posix.cpp render_parts_single.cpp terminal_posix.cpp)
# Under node xmrender has no sound device to play to.
set(system_xmrender_wave_sources tools/xmrender/system_wave_none.cpp)
set(system_xmrender_wave_libraries "")
set(system_xmrender_player_sources "")
set(system_capture_sources frame_png_none.cpp capture_system_node.cpp)
set(system_capture_libraries "")
# The tests: the suites are built in the test build only; a test sets no
# memory limit and runs xmrender through node.
set(system_test_suites ${WEB_THREADS})
set(system_test_support_sources memory_limit_none.cpp)
set(system_xmrender_command "${CMAKE_BINARY_DIR}/node-run ${CMAKE_BINARY_DIR}/xmrender.js")
