// wav_file.cpp - writes 16-bit stereo PCM as a WAV file, complete or not at all.
#include "tools/wav_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// Builds the whole header and a byte copy of the samples in memory, then writes both to standard
// output or to a temporary file that is renamed at the end. The put helpers append, so the order
// of the calls is the header's layout. The sound is held twice while writing, once by the caller
// and once here.
static void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}
static void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

bool write_wav_file(const std::string& path, const int16_t* samples, size_t frame_count, uint32_t rate,
                    std::string* error) {
    const uint64_t data_bytes = uint64_t(frame_count) * 4;
    // The RIFF size is 36 more than the data and must fit 32 bits too, which allows at most
    // 1073741814 frames.
    if (data_bytes > 0xFFFFFFFFull - 36) {
        *error = "too much sound for one WAV file";
        return false;
    }
    std::vector<uint8_t> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    put_u32(header, uint32_t(36 + data_bytes));
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(header, 16);
    put_u16(header, 1); // PCM
    put_u16(header, 2); // stereo
    put_u32(header, rate);
    // Bytes per second, at 4 bytes a frame: 44100 gives 176400.
    put_u32(header, rate * 4);
    put_u16(header, 4);
    put_u16(header, 16);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    put_u32(header, uint32_t(data_bytes));

    // Samples are stored little-endian, as this machine holds them.
    std::vector<uint8_t> body(static_cast<size_t>(data_bytes));
    // Two samples per frame, each split by shifts, so the low byte comes first on any machine: -2
    // is 0xFFFE and becomes FE FF.
    for (size_t i = 0; i < frame_count * 2; i++) {
        body[i * 2] = uint8_t(uint16_t(samples[i]));
        body[i * 2 + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }

    const bool to_stdout = path == "-";
    const std::string temp = path + ".tmp";
    FILE* file = to_stdout ? stdout : std::fopen(temp.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
              std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // Closing comes first in the expression so that the file is closed even after a failed write,
    // and a late write error still counts.
    ok = (to_stdout ? std::fflush(file) == 0 : std::fclose(file) == 0) && ok;
    if (!ok) {
        *error = "cannot write " + (to_stdout ? std::string("standard output") : temp) + ": " + std::strerror(errno);
        if (!to_stdout) std::remove(temp.c_str());
        return false;
    }
    // Reached only once the file is closed and complete; until then nothing has touched path.
    if (!to_stdout && std::rename(temp.c_str(), path.c_str()) != 0) {
        *error = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
