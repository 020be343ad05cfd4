// wav_file.h - writes 16-bit stereo PCM as a WAV file, complete or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes frame_count stereo frames to path ("-" for standard output). A file
// is written to a temporary name and renamed, so it is either complete or
// absent; false with the reason in *error when anything fails.
bool write_wav_file(const std::string& path, const int16_t* samples, size_t frame_count, uint32_t rate,
                    std::string* error);
