# The Windows backend on DirectDraw, GDI, wave-out and Win32, and what the
# build takes on Windows.
#
# The Windows build (cmake/mingw-w64-x86_64.cmake) is made on Linux. Its
# programs import only Windows' own libraries: the C++ runtime and the
# threads library are linked in.
add_link_options(-static)
# The programs handed out carry no symbol tables (a third of their size).
add_link_options($<$<CONFIG:Release>:-s>)
# Tests run the programs under Wine, in a prefix inside the build folder,
# through build-windows/wine-run PROGRAM.exe [ARGUMENTS...].
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  program_runner(wine-run "#!/bin/sh\nexec '@CMAKE_SOURCE_DIR@/tests/windows/wine_run.sh' '@CMAKE_BINARY_DIR@' \"$@\"\n")
endif()

# The backend: its own files and the shared ones it uses, listed one by one.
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

# A Windows program's manifest, version and icon (platform/win32/program.rc.in),
# compiled by windres into an object linked into TARGET. ICON_FILE is the icon
# to add, or empty where the program's resources already hold it.
function(windows_program_resources target description icon_file)
  set(NAME ${target})
  set(DESCRIPTION "${description}")
  set(MANIFEST ${CMAKE_SOURCE_DIR}/platform/win32/program.manifest)
  # The asset folder's title and version (scripts/assets-info); a quote in a
  # resource script's string is written twice.
  string(REPLACE "\"" "\"\"" PRODUCT "${ASSETS_TITLE}")
  string(REPLACE "\"" "\"\"" DESCRIPTION "${DESCRIPTION}")
  # The maker (the list's author line) as the company and the copyright's
  # holder; neither without one.
  assets_info(author ${ASSETS_FOLDER} author "")
  set(CREDIT_LINES "")
  if(author)
    string(REPLACE "\"" "\"\"" author "${author}")
    set(CREDIT_LINES "VALUE \"CompanyName\", \"${author}\"\n      VALUE \"LegalCopyright\", \"Copyright © ${author}\"")
  endif()
  set(VERSION ${ASSETS_VERSION}.0)
  string(REPLACE "." "," VERSION_COMMAS ${VERSION})
  set(ICON_LINE "")
  if(icon_file)
    set(ICON_LINE "IDI_MAIN_ICON ICON \"${icon_file}\"")
  endif()
  set(script ${CMAKE_BINARY_DIR}/generated/${target}_program.rc)
  set(object ${CMAKE_BINARY_DIR}/generated/${target}_program.o)
  configure_file(${CMAKE_SOURCE_DIR}/platform/win32/program.rc.in ${script} @ONLY)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${script} -o ${object}
    DEPENDS ${script} ${MANIFEST} ${icon_file}
    COMMENT "Compiling ${target}'s manifest and version")
  target_sources(${target} PRIVATE ${object})
endfunction()

# The intro: the logic on this backend, with the resources compiled by windres
# into an object.
function(add_intro_program)
  set(resources_rc ${CMAKE_BINARY_DIR}/generated/resources.rc)
  set(resources_obj ${CMAKE_BINARY_DIR}/generated/resources.o)
  embed_options(rc_options ${resources_rc}.d)
  add_custom_command(
    OUTPUT ${resources_rc} ${CMAKE_BINARY_DIR}/generated/main_icon.ico
    COMMAND ${EMBED} --rc ${rc_options} ${ASSETS_FOLDER}/resources.list ${resources_rc}
    DEPENDS ${EMBED} ${ASSETS_FOLDER}/resources.list ${CMAKE_SOURCE_DIR}/assets/resources.list
    DEPFILE ${resources_rc}.d
    COMMENT "Writing the resource script"
    VERBATIM)
  # The script is written again whenever a file it names changes.
  add_custom_command(
    OUTPUT ${resources_obj}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${resources_rc} -o ${resources_obj}
    DEPENDS ${resources_rc} ${CMAKE_BINARY_DIR}/generated/main_icon.ico
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/generated
    COMMENT "Compiling the resources")
  add_executable(intro shell/main.cpp ${resources_obj})
  target_link_libraries(intro PRIVATE intro_core music platform_win32)
  target_link_options(intro PRIVATE -mwindows)
  windows_program_resources(intro "${ASSETS_TITLE}, a real-time intro" "")
endfunction()

# The headless backend decodes the pictures with GDI.
set(system_decode_sources platform/win32/win32_decode.cpp)
set(system_decode_libraries gdi32)
# The tools' per-system files, in each tool's folder: Windows' files, xmrender
# rendering a whole song in its one process, intro-capture with PPM frames
# only (no libpng) and no video.
set(system_files_sources files_win32.cpp)
set(system_xmrender_sources output_file_win32.cpp render_parts_single.cpp terminal_win32.cpp)
# xmrender plays (--play) through wave-out, the intro's own device.
set(system_xmrender_wave_sources tools/xmrender/system_wave_win32.cpp platform/win32/win32_wave.cpp)
set(system_xmrender_wave_libraries winmm)
set(system_xmrender_player_sources "")
set(system_capture_sources frame_png_none.cpp capture_system_win32.cpp)
set(system_capture_libraries "")
# The tests: the suites are built; a test sets no memory limit and runs
# xmrender as it stands (under Wine, beside it).
set(system_test_suites ON)
set(system_test_support_sources memory_limit_none.cpp)
set(system_xmrender_command ${CMAKE_BINARY_DIR}/xmrender)
