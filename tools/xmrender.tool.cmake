# xmrender: renders an XM file to WAV with the intro's music player on the headless wave device.
add_executable(xmrender tools/xmrender.cpp tools/wav_file.cpp)
target_link_libraries(xmrender PRIVATE music platform_headless)
