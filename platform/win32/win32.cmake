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
  assets_info(author ${ASSETS_FOLDER} author)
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
