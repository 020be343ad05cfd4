# What more than one tool uses: the XM writer (a header: tests, fuzz and
# bench include it too), the WAV writer (xmrender's output,
# intro-capture's sound) with its test for devices and named pipes, which is
# one file per system.
if(WIN32)
  set(special_file_source special_file_win32.cpp)
else()
  set(special_file_source special_file_posix.cpp)
endif()
add_library(tools_common STATIC ${CMAKE_CURRENT_LIST_DIR}/wav_file.cpp ${CMAKE_CURRENT_LIST_DIR}/${special_file_source})
