// wav_file.h - writes 16-bit stereo PCM as a WAV file, complete or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr uint32_t WAV_HEADER_BYTES = 44;
constexpr uint32_t WAV_FRAME_BYTES = 4;

// The 44-byte header of a 16-bit stereo PCM WAV file holding frame_count frames.
void wav_header(uint8_t header[WAV_HEADER_BYTES], uint32_t rate, uint32_t frame_count);

// Writes that header, or frame_count frames of 16-bit stereo samples as WAV
// data (little-endian), at the file's position; false when the write fails.
bool write_wav_header(FILE* file, uint32_t rate, uint32_t frame_count);
bool write_wav_samples(FILE* file, const int16_t* samples, size_t frame_count);

// True when path names something that is there and is not a regular file: a
// device such as /dev/null (NUL on Windows), or a named pipe. Such an output is written in
// place; a temporary file renamed over it would replace the device itself.
bool is_special_file(const std::string& path);

// Gives the file at from the name to, replacing a file of that name; false
// with the reason in *why.
bool replace_file(const std::string& from, const std::string& to, std::string* why);

// Makes the folder path, when missing (and with_parents, the folders above it
// that are missing too); false with the reason in *why (one of them is a file,
// or cannot be made).
bool make_folder(const std::string& path, bool with_parents, std::string* why);

// Writes frame_count stereo frames to path ("-" for standard output). A file
// is written to a temporary name and renamed, so it is either complete or
// absent; a device or pipe is written in place. False with the reason in
// *error when anything fails.
bool write_wav_file(const std::string& path, const int16_t* samples, size_t frame_count, uint32_t rate,
                    std::string* error);
