// wav_file.cpp - writes 16-bit stereo PCM as a WAV file, complete or not at all.
// What counts as a device, and how a file takes another's name, are the
// system's (files_posix.cpp, files_win32.cpp).
#include "tools/common/wav_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// Fills the 44-byte header at fixed offsets through put_u16 and put_u32, low byte first, and sends
// header and samples to an already open file. write_wav_file adds the destination around that: it
// checks the size, opens, writes header then samples, closes, and renames last. Those who hold
// their own file can call the header and sample writers themselves, in that order.
static void put_u32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) at[i] = uint8_t(value >> (8 * i));
}

static void put_u16(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void wav_header(uint8_t header[WAV_HEADER_BYTES], uint32_t rate, uint32_t frame_count) {
    // The product is 32 bits wide, so frame_count must stay at or below 1073741814 for this and
    // the RIFF size to fit.
    uint32_t data_bytes = frame_count * WAV_FRAME_BYTES;
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out the tag and itself, 8 of the 44 bytes: 100 frames give 400 data
    // bytes and 436 here.
    put_u32(header + 4, 36 + data_bytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put_u32(header + 16, 16);
    put_u16(header + 20, 1); // PCM
    put_u16(header + 22, 2); // stereo
    put_u32(header + 24, rate);
    put_u32(header + 28, rate * WAV_FRAME_BYTES);
    put_u16(header + 32, WAV_FRAME_BYTES);
    put_u16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put_u32(header + 40, data_bytes);
}

bool write_wav_header(FILE* file, uint32_t rate, uint32_t frame_count) {
    uint8_t header[WAV_HEADER_BYTES];
    wav_header(header, rate, frame_count);
    return std::fwrite(header, 1, WAV_HEADER_BYTES, file) == WAV_HEADER_BYTES;
}

bool write_wav_samples(FILE* file, const int16_t* samples, size_t frame_count) {
    // fwrite counts whole frames here, so a partly written frame is a failure, and zero frames
    // succeed.
    if constexpr (std::endian::native == std::endian::little)
        return std::fwrite(samples, WAV_FRAME_BYTES, frame_count, file) == frame_count;
    // Elsewhere each value's bytes are put in that order first.
    std::vector<uint8_t> bytes(frame_count * WAV_FRAME_BYTES);
    for (size_t i = 0; i < frame_count * 2; i++) put_u16(&bytes[i * 2], uint16_t(samples[i]));
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool write_wav_file(const std::string& path, const int16_t* samples, size_t frame_count, uint32_t rate,
                    std::string* error) {
    const uint64_t data_bytes = uint64_t(frame_count) * 4;
    if (data_bytes > 0xFFFFFFFFull - 36) {
        *error = "too much sound for one WAV file";
        return false;
    }
    const bool to_stdout = path == "-";
    const bool in_place = !to_stdout && is_special_file(path);
    const std::string temp = in_place ? path : path + ".tmp";
    FILE* file = to_stdout ? stdout : std::fopen(temp.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    // The narrowing of frame_count is covered by the size check above.
    bool ok = write_wav_header(file, rate, uint32_t(frame_count)) && write_wav_samples(file, samples, frame_count);
    // The close stands left of && so that it runs even after a failed write; it also reports
    // buffered bytes that could not be stored.
    ok = (to_stdout ? std::fflush(file) == 0 : std::fclose(file) == 0) && ok;
    if (!ok) {
        *error = "cannot write " + (to_stdout ? std::string("standard output") : temp) + ": " + std::strerror(errno);
        // In place, temp is the path itself, and removing it would delete the device or pipe.
        if (!to_stdout && !in_place) std::remove(temp.c_str());
        return false;
    }
    std::string why;
    if (!to_stdout && !in_place && !replace_file(temp, path, &why)) {
        *error = "cannot rename " + temp + " to " + path + ": " + why;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
