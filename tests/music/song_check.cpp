// song_check - small helpers for the real-songs test: tells whether a WAV
// file rendered by xmrender holds sound, and makes damaged copies of songs.
//
//   song_check sound FILE.wav          exit 0 when some sample is louder than -48 dB
//   song_check fixture OUT.xm          a one-pattern song of 16 rows at speed 6, 125 BPM
//   song_check vibrato-fixture OUT.xm  the same with a vibrato (which the player leaves out) at row 4
//   song_check unknown-fixture OUT.xm  the vibrato fixture with effect I (which the format does not
//                                      have) at row 6, channel 2
//   song_check long-fixture OUT.xm     a song of 17 seconds with tempo changes and a
//                                      restart position after the first order
//   song_check truncate IN OUT BYTES   the first BYTES bytes of IN
//   song_check flip IN OUT SEED        IN with one byte in 97 changed from a place that
//                                      depends on SEED: the header (0), the patterns (1),
//                                      later parts (2, 3); deterministic
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/music/xm_writer.h"

static bool read_file(const char* path, std::vector<unsigned char>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

static bool write_file(const char* path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int main(int argc, char** argv) {
    std::vector<unsigned char> bytes;
    if (argc == 3 && strcmp(argv[1], "sound") == 0) {
        if (!read_file(argv[2], &bytes) || bytes.size() < 44 || memcmp(bytes.data(), "RIFF", 4) != 0) {
            fprintf(stderr, "song_check: %s is not a WAV file\n", argv[2]);
            return 2;
        }
        int peak = 0;
        for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
            int value = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
            if (abs(value) > peak) peak = abs(value);
        }
        printf("%s: %zu frames, peak %d\n", argv[2], (bytes.size() - 44) / 4, peak);
        return peak > 128 ? 0 : 1;
    }
    if (argc == 3 && (strcmp(argv[1], "fixture") == 0 || strcmp(argv[1], "vibrato-fixture") == 0 ||
                      strcmp(argv[1], "unknown-fixture") == 0)) {
        XmSong song;
        song.channels = 2;
        song.patterns.resize(1);
        song.patterns[0].rows = 16;
        std::vector<int32_t> frames;
        for (int32_t i = 0; i < 64; i++) frames.push_back(i < 32 ? 60 : -60);
        song.instruments.push_back(xm_simple_instrument(frames, 1, 0, 64));
        song.patterns[0].cells.resize(16 * 2);
        song.patterns[0].cells[0] = XmCell{49, 1, 0, 0, 0};
        song.patterns[0].cells[8 * 2 + 1] = XmCell{56, 1, 0x30, 0, 0};
        if (argv[1][0] != 'f') song.patterns[0].cells[4 * 2] = XmCell{0, 0, 0, 0x4, 0x48};
        if (argv[1][0] == 'u') song.patterns[0].cells[6 * 2 + 1] = XmCell{0, 0, 0, 18, 0x12};
        std::vector<uint8_t> bytes = xm_bytes(song);
        return write_file(argv[2], std::vector<unsigned char>(bytes.begin(), bytes.end())) ? 0 : 2;
    }
    if (argc == 3 && strcmp(argv[1], "long-fixture") == 0) {
        // Orders 0 1 0 1 with restart 1, 32 rows at speed 6, tempo 150 from
        // row 16 of pattern 0 and 96 from row 8 of pattern 1: 737184 frames
        // at 44100 Hz until the loop, far beyond the two seconds of the ring.
        // Four channels play a forward loop, a ping-pong loop and a sample
        // without a loop that ends by itself.
        XmSong song;
        song.song_length = 4;
        song.restart = 1;
        song.orders = {0, 1, 0, 1};
        song.patterns.resize(2);
        std::vector<int32_t> square, ramp, hit;
        for (int32_t i = 0; i < 64; i++) square.push_back(i < 32 ? 60 : -60);
        for (int32_t i = 0; i < 300; i++) ramp.push_back(i % 100 - 50);
        for (int32_t i = 0; i < 2000; i++) hit.push_back((i % 20 < 10 ? 90 : -90) * (2000 - i) / 2000);
        song.instruments.push_back(xm_simple_instrument(square, 1, 0, 64));
        song.instruments.push_back(xm_simple_instrument(ramp, 2, 100, 150));
        song.instruments.push_back(xm_simple_instrument(hit));
        for (int32_t p = 0; p < 2; p++) {
            song.patterns[p].rows = 32;
            song.patterns[p].cells.resize(32 * 4);
            for (int32_t row = 0; row < 32; row += 4) {
                for (int32_t c = 0; c < 3; c++) {
                    uint8_t note = static_cast<uint8_t>(37 + (row + 5 * c + 7 * p) % 24);
                    song.patterns[p].cells[row * 4 + c] = XmCell{note, static_cast<uint8_t>(c + 1), 0, 0, 0};
                }
                song.patterns[p].cells[row * 4 + 3] = XmCell{0, 0, static_cast<uint8_t>(0x20 + row), 0, 0};
            }
        }
        song.patterns[0].cells[16 * 4 + 3] = XmCell{0, 0, 0, 0x0F, 150};
        song.patterns[1].cells[8 * 4 + 3] = XmCell{0, 0, 0, 0x0F, 96};
        std::vector<uint8_t> bytes = xm_bytes(song);
        return write_file(argv[2], std::vector<unsigned char>(bytes.begin(), bytes.end())) ? 0 : 2;
    }
    if (argc == 5 && (strcmp(argv[1], "truncate") == 0 || strcmp(argv[1], "flip") == 0)) {
        if (!read_file(argv[2], &bytes)) {
            fprintf(stderr, "song_check: cannot read %s\n", argv[2]);
            return 2;
        }
        unsigned long value = strtoul(argv[4], nullptr, 10);
        if (argv[1][0] == 't') {
            if (value < bytes.size()) bytes.resize(value);
        } else {
            unsigned long state = value * 2654435761u + 1;
            size_t start = 17 + (value % 4) * bytes.size() / 4; // the signature stays
            if (value % 4 == 1) start = 340;
            for (size_t i = start; i < bytes.size(); i += 97) {
                state = state * 1103515245u + 12345u;
                bytes[i] = static_cast<unsigned char>(bytes[i] ^ (state >> 16));
            }
        }
        return write_file(argv[3], bytes) ? 0 : 2;
    }
    fprintf(stderr, "usage: song_check sound FILE.wav | fixture OUT.xm | vibrato-fixture OUT.xm | unknown-fixture OUT.xm | long-fixture OUT.xm | truncate IN OUT BYTES | flip IN OUT SEED\n");
    return 2;
}
