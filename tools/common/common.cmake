# What more than one tool uses: the XM writer (a header: tests, fuzz and
# bench include it too), the WAV writer (xmrender's output,
# intro-capture's sound) with what it asks of the system's files (devices
# and named pipes, a file taking another's name, folders), one file per
# system (the backend's system_files_sources).
set(files_sources ${system_files_sources})
list(TRANSFORM files_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(tools_common STATIC ${CMAKE_CURRENT_LIST_DIR}/wav_file.cpp ${files_sources})
