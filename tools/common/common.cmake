# What more than one tool uses: the XM writer (a header: tests, fuzz and
# bench include it too), the WAV writer (xmrender's output,
# intro-capture's sound) with what it asks of the system's files (devices
# and named pipes, a file taking another's name, folders), one file per
# system.
if(WIN32)
  set(files_source files_win32.cpp)
else()
  set(files_source files_posix.cpp)
endif()
add_library(tools_common STATIC ${CMAKE_CURRENT_LIST_DIR}/wav_file.cpp ${CMAKE_CURRENT_LIST_DIR}/${files_source})
