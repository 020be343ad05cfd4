# xmrender: renders an XM file to WAV with the intro's music player on the headless wave device.
# It takes the headless backend without its picture decoding, so nothing of
# SDL; and, unless a sanitizer is on, it is linked statically: a render takes
# milliseconds, and the dynamic loader's work at every start would be a good
# part of them.
add_executable(xmrender tools/xmrender.cpp tools/wav_file.cpp)
target_link_libraries(xmrender PRIVATE music platform_headless_core)
if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  target_link_options(xmrender PRIVATE -static)
endif()
