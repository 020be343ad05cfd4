# Run as a script (-P): what Explorer shows of each Windows program, read back
# from the program itself (WINDRES turns a program's resources into a script):
# a manifest that runs it as the user, names Windows 10 and 11 among the
# systems it supports and declares it aware of each monitor's scale; a
# version resource naming the product, the program and its version; and the
# 32 x 32 icon. PROGRAMS lists NAME=PATH=DESCRIPTION; WORK holds the scripts.
cmake_policy(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK})
set(expected
  "1 24 /\\* RT_MANIFEST \\*/"
  "requestedExecutionLevel level=\"\"asInvoker\"\""
  "supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\""
  "supportedOS Id=\"\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"\""
  "<dpiAware [^>]*>true/pm</dpiAware>"
  "<dpiAwareness [^>]*>PerMonitorV2,PerMonitor</dpiAwareness>"
  "1 VERSIONINFO"
  " FILEVERSION ${VERSION_COMMAS}\n"
  "VALUE \"ProductName\", \"Brontavel / Quorimanth\"\n"
  "VALUE \"FileVersion\", \"${VERSION}\"\n"
  "VALUE \"ProductVersion\", \"${VERSION}\"\n"
  "\"IDI_MAIN_ICON\" 14 /\\* RT_GROUP_ICON \\*/"
  "\"\\\\040\\\\040\\\\000\\\\000\", 1, 24,"
  "[0-9]+ 3 /\\* RT_ICON \\*/")
set(failures "")
foreach(entry IN LISTS PROGRAMS)
  string(REPLACE "=" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 program)
  list(GET fields 2 description)
  execute_process(COMMAND ${WINDRES} -J coff -i ${program} -O rc -o ${WORK}/${name}.rc RESULT_VARIABLE status
                  ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    list(APPEND failures "${name}: windres could not read its resources: ${error}")
    continue()
  endif()
  file(READ ${WORK}/${name}.rc script)
  set(wanted ${expected} "VALUE \"FileDescription\", \"${description}\"\n"
             "VALUE \"OriginalFilename\", \"${name}.exe\"\n")
  foreach(pattern IN LISTS wanted)
    if(NOT script MATCHES "${pattern}")
      list(APPEND failures "${name}: its resources lack ${pattern}")
    endif()
  endforeach()
  message(STATUS "${name}: manifest, version ${VERSION} (\"${description}\") and icon found")
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "programs that Explorer would not show as they should be:\n  ${text}")
endif()
