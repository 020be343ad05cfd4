// song_check - small helpers for the real-songs test: tells whether a WAV
// file rendered by xmrender holds sound, and makes damaged copies of songs.
//
//   song_check sound FILE.wav          exit 0 when some sample is louder than -48 dB
//   song_check adds-up MIX.wav PART.wav...  exit 0 when the parts have MIX's length and at
//                                      every sample add up to MIX within one step per part
//   song_check fixture OUT.xm          a one-pattern song of 16 rows at speed 6, 125 BPM
//   song_check vibrato-fixture OUT.xm  the same with a vibrato (which the player leaves out) at row 4
//   song_check unknown-fixture OUT.xm  the vibrato fixture with effect I (which the format does not
//                                      have) at row 6, channel 2
//   song_check long-fixture OUT.xm     a song of 17 seconds with tempo changes and a
//                                      restart position after the first order
//   song_check eight-fixture OUT.xm    eight channels of looped and one-shot notes, 18 seconds
//                                      until it loops, quiet enough that the mix never clips
//   song_check wide-fixture OUT.xm     64 channels, looped notes on channels 1, 40 and 64 (each
//                                      its own instrument), 64 rows, quiet enough not to clip
//   song_check complete-fixture OUT.xm a short song that uses every effect family of complete
//                                      mode (the complete-mode golden render's song,
//                                      tests/goldens/complete.xm)
//   song_check mod-fixture OUT.mod     a four-channel MOD of 16 rows at speed 6 with a vibrato,
//                                      which complete mode plays (as every MOD)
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

#include "tools/common/mod_writer.h"
#include "tools/common/xm_writer.h"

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

// Every effect family complete mode plays, in two patterns of 32 rows on
// four channels at speed 3: the effect column 0 to F, the extended commands
// E1 to EE (a pattern loop, a delay, a break), G, H, K, L, P, R, T, X, the
// whole volume column, key-offs, an instrument with volume and panning
// envelopes, fadeout and auto-vibrato, and a jump back to the start.
static std::vector<uint8_t> complete_fixture() {
    XmSong song;
    song.channels = 4;
    song.speed = 3;
    song.song_length = 2;
    song.orders = {0, 1};
    song.patterns.resize(2);
    std::vector<int32_t> square, ramp;
    for (int32_t i = 0; i < 64; i++) square.push_back(i < 32 ? 70 : -70);
    for (int32_t i = 0; i < 300; i++) ramp.push_back((i % 100 - 50) * 2);
    song.instruments.push_back(xm_simple_instrument(square, 1, 0, 64));
    XmInstrument shaped = xm_simple_instrument(ramp, 2, 100, 150);
    shaped.volume.points = {{0, 64}, {6, 40}, {12, 52}, {30, 0}};
    shaped.volume.sustain = 2;
    shaped.volume.loop_start = 1;
    shaped.volume.loop_end = 2;
    shaped.volume.flags = 1 | 2 | 4; // on, sustain, loop
    shaped.panning.points = {{0, 16}, {10, 48}, {20, 32}};
    shaped.panning.flags = 1;
    shaped.fadeout = 900;
    shaped.vibrato_type = 0;
    shaped.vibrato_sweep = 8;
    shaped.vibrato_depth = 6;
    shaped.vibrato_rate = 20;
    song.instruments.push_back(shaped);
    for (XmPattern& pattern : song.patterns) {
        pattern.rows = 32;
        pattern.cells.resize(32 * 4);
    }
    auto at = [&](int32_t p, int32_t row, int32_t channel) -> XmCell& {
        return song.patterns[p].cells[row * 4 + channel];
    };
    // Pattern 0. Channel 1: the pitch effects.
    at(0, 0, 0) = XmCell{49, 1, 0, 0x0, 0x37};   // arpeggio
    at(0, 2, 0) = XmCell{0, 0, 0, 0x1, 0x08};    // portamento up
    at(0, 3, 0) = XmCell{0, 0, 0, 0x2, 0x0C};    // portamento down
    at(0, 4, 0) = XmCell{56, 1, 0, 0x3, 0x10};   // tone portamento
    at(0, 5, 0) = XmCell{0, 0, 0, 0x5, 0x02};    // tone portamento with volume slide
    at(0, 6, 0) = XmCell{0, 0, 0, 0x4, 0x86};    // vibrato
    at(0, 7, 0) = XmCell{0, 0, 0, 0x6, 0x20};    // vibrato with volume slide
    at(0, 8, 0) = XmCell{0, 0, 0, 0xE, 0x42};    // vibrato waveform (square)
    at(0, 9, 0) = XmCell{0, 0, 0, 0x4, 0x00};
    at(0, 10, 0) = XmCell{0, 0, 0, 0xE, 0x13};   // fine portamento up
    at(0, 11, 0) = XmCell{0, 0, 0, 0xE, 0x24};   // fine portamento down
    at(0, 12, 0) = XmCell{0, 0, 0, 33, 0x15};    // extra-fine portamento up
    at(0, 13, 0) = XmCell{0, 0, 0, 33, 0x27};    // extra-fine portamento down
    at(0, 14, 0) = XmCell{0, 0, 0, 0xE, 0x31};   // glissando on
    at(0, 15, 0) = XmCell{44, 0, 0, 0x3, 0x08};  // stepped tone portamento
    at(0, 16, 0) = XmCell{49, 1, 0, 0xE, 0x5C};  // set finetune
    at(0, 18, 0) = XmCell{0, 0, 0, 0x9, 0x00};
    at(0, 19, 0) = XmCell{49, 1, 0, 0x9, 0x20};  // sample offset (past the end)
    at(0, 20, 0) = XmCell{49, 1, 0, 0xE, 0x92};  // retrigger
    at(0, 22, 0) = XmCell{49, 1, 0, 27, 0x82};   // multi-retrigger
    at(0, 24, 0) = XmCell{49, 1, 0, 0xE, 0xC1};  // note cut
    at(0, 25, 0) = XmCell{51, 1, 0, 0xE, 0xD2};  // note delay
    at(0, 26, 0) = XmCell{0, 0, 0, 0xE, 0x60};   // pattern loop start
    at(0, 27, 0) = XmCell{53, 1, 0, 0x0, 0x47};
    at(0, 28, 0) = XmCell{0, 0, 0, 0xE, 0x61};   // loop once
    at(0, 29, 0) = XmCell{0, 0, 0, 0xE, 0xE1};   // pattern delay
    at(0, 31, 0) = XmCell{0, 0, 0, 0xD, 0x02};   // pattern break to row 2
    // Channel 2: the volume effects and the enveloped instrument.
    at(0, 0, 1) = XmCell{37, 2, 0, 0x8, 0x40};   // set panning
    at(0, 1, 1) = XmCell{0, 0, 0, 0xA, 0x03};    // volume slide
    at(0, 3, 1) = XmCell{0, 0, 0, 0xC, 0x30};    // set volume
    at(0, 4, 1) = XmCell{0, 0, 0, 0x7, 0x86};    // tremolo
    at(0, 5, 1) = XmCell{0, 0, 0, 0xE, 0x71};    // tremolo waveform
    at(0, 6, 1) = XmCell{0, 0, 0, 0x7, 0x00};
    at(0, 7, 1) = XmCell{0, 0, 0, 0xE, 0xA4};    // fine volume up
    at(0, 8, 1) = XmCell{0, 0, 0, 0xE, 0xB6};    // fine volume down
    at(0, 9, 1) = XmCell{0, 0, 0, 29, 0x21};     // tremor
    at(0, 11, 1) = XmCell{0, 0, 0, 25, 0x30};    // panning slide
    at(0, 12, 1) = XmCell{0, 0, 0, 21, 0x08};    // envelope position
    at(0, 14, 1) = XmCell{97, 0, 0, 0, 0};       // key-off: sustain lets go, fadeout
    at(0, 20, 1) = XmCell{40, 2, 0, 20, 0x02};   // key-off effect on tick 2
    at(0, 24, 1) = XmCell{42, 2, 0, 0, 0};
    // Channel 3: the volume column.
    at(0, 0, 2) = XmCell{61, 1, 0x28, 0, 0};     // set volume
    at(0, 2, 2) = XmCell{0, 0, 0x63, 0, 0};      // slide down
    at(0, 3, 2) = XmCell{0, 0, 0x72, 0, 0};      // slide up
    at(0, 4, 2) = XmCell{0, 0, 0x84, 0, 0};      // fine down
    at(0, 5, 2) = XmCell{0, 0, 0x93, 0, 0};      // fine up
    at(0, 6, 2) = XmCell{0, 0, 0xA6, 0, 0};      // vibrato speed
    at(0, 7, 2) = XmCell{0, 0, 0xB8, 0, 0};      // vibrato
    at(0, 8, 2) = XmCell{0, 0, 0xC2, 0, 0};      // set panning
    at(0, 9, 2) = XmCell{0, 0, 0xD3, 0, 0};      // panning slide left
    at(0, 10, 2) = XmCell{0, 0, 0xE5, 0, 0};     // panning slide right
    at(0, 12, 2) = XmCell{66, 0, 0xF4, 0, 0};    // tone portamento
    at(0, 16, 2) = XmCell{97, 0, 0, 0, 0};       // key-off without an envelope
    at(0, 18, 2) = XmCell{0, 0, 0x40, 0, 0};
    // Channel 4: the song's own state.
    at(0, 0, 3) = XmCell{25, 2, 0, 16, 0x30};    // global volume
    at(0, 6, 3) = XmCell{0, 0, 0, 17, 0x02};     // global volume slide down
    at(0, 10, 3) = XmCell{0, 0, 0, 17, 0x30};    // and up
    at(0, 16, 3) = XmCell{0, 0, 0, 0xF, 0x04};   // speed
    at(0, 24, 3) = XmCell{0, 0, 0, 0xF, 0x96};   // tempo
    // Pattern 1: a tune on the first three channels, tempo back, then a jump
    // to the start with a break on the same row.
    for (int32_t row = 0; row < 32; row += 4) {
        at(1, row, 0) = XmCell{static_cast<uint8_t>(49 + row / 4 % 5), 1, 0, 0x0, 0x47};
        at(1, row + 2, 1) = XmCell{static_cast<uint8_t>(37 + row / 4 % 3), 2, 0, 0x4, 0x44};
        at(1, row + 1, 2) = XmCell{static_cast<uint8_t>(61 - row / 4), 1, 0x30, 0xA, 0x01};
    }
    at(1, 0, 3) = XmCell{0, 0, 0, 0xF, 0x7D};
    at(1, 30, 3) = XmCell{0, 0, 0, 0xB, 0x00};
    at(1, 30, 2) = XmCell{0, 0, 0, 0xD, 0x00};
    return xm_bytes(song);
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
    if (argc >= 4 && strcmp(argv[1], "adds-up") == 0) {
        // Each part is rounded to whole steps on its own, so the parts may be
        // off the mix by half a step each, and the mix itself by half a step.
        std::vector<std::vector<unsigned char>> files(static_cast<size_t>(argc - 2));
        for (int k = 2; k < argc; k++) {
            if (!read_file(argv[k], &files[static_cast<size_t>(k - 2)]) || files[static_cast<size_t>(k - 2)].size() < 44) {
                fprintf(stderr, "song_check: %s is not a WAV file\n", argv[k]);
                return 2;
            }
            if (files[static_cast<size_t>(k - 2)].size() != files[0].size()) {
                fprintf(stderr, "song_check: %s is not as long as %s\n", argv[k], argv[2]);
                return 1;
            }
        }
        int worst = 0;
        size_t worst_at = 0;
        for (size_t i = 44; i + 1 < files[0].size(); i += 2) {
            int sum = 0;
            for (size_t k = 1; k < files.size(); k++) sum += static_cast<int16_t>(files[k][i] | files[k][i + 1] << 8);
            int off = abs(sum - static_cast<int16_t>(files[0][i] | files[0][i + 1] << 8));
            if (off > worst) worst = off, worst_at = (i - 44) / 4;
        }
        printf("%s: %zu parts, at most %d steps off (frame %zu)\n", argv[2], files.size() - 1, worst, worst_at);
        return worst <= static_cast<int>(files.size() - 1) ? 0 : 1;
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
    if (argc == 3 && strcmp(argv[1], "mod-fixture") == 0) {
        ModSong song;
        song.patterns.resize(1);
        song.patterns[0].cells.resize(64 * 4);
        std::vector<int8_t> frames;
        for (int32_t i = 0; i < 64; i++) frames.push_back(static_cast<int8_t>(i < 32 ? 60 : -60));
        song.samples.push_back(mod_sample(frames));
        for (int32_t c = 0; c < 4; c++) song.patterns[0].cells[static_cast<size_t>(c * 4 * 4 + c)] = ModCell{mod_period("C-2"), 1, 0, 0};
        song.patterns[0].cells[4 * 4] = ModCell{0, 0, 0x4, 0x48};
        song.patterns[0].cells[15 * 4 + 3] = ModCell{0, 0, 0xD, 0x00};
        std::vector<uint8_t> bytes = mod_bytes(song);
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
    if (argc == 3 && strcmp(argv[1], "eight-fixture") == 0) {
        // Orders 0 1 2 1 with restart 1, 64 rows at speed 6 and 125 BPM; a
        // note on every channel every other row, each channel its own
        // instrument and panning, an arpeggio on channel 6.
        XmSong song;
        song.channels = 8;
        song.song_length = 4;
        song.restart = 1;
        song.orders = {0, 1, 2, 1};
        song.patterns.resize(3);
        for (int32_t k = 0; k < 8; k++) {
            std::vector<int32_t> wave;
            int32_t length = 200 + 150 * k;
            for (int32_t i = 0; i < length; i++) wave.push_back((i * (k + 2) % 40) - 20);
            song.instruments.push_back(k % 3 == 2 ? xm_simple_instrument(wave)
                                                  : xm_simple_instrument(wave, k % 3 == 0 ? 1 : 2, 50, length - 50));
        }
        for (int32_t p = 0; p < 3; p++) {
            song.patterns[p].cells.resize(64 * 8);
            for (int32_t row = 0; row < 64; row += 2) {
                for (int32_t c = 0; c < 8; c++) {
                    XmCell& cell = song.patterns[p].cells[row * 8 + c];
                    if ((row / 2 + c + p) % 3 == 0) continue;
                    cell.note = static_cast<uint8_t>(25 + (row * 7 + c * 5 + p * 3) % 48);
                    cell.instrument = static_cast<uint8_t>(c + 1);
                    cell.volume = static_cast<uint8_t>(row % 8 == 0 ? 0xC0 + c * 2 : 0x20 + (row % 16) * 2);
                    if (c == 5) cell.effect = 0, cell.param = 0x37;
                }
            }
        }
        std::vector<uint8_t> bytes = xm_bytes(song);
        return write_file(argv[2], std::vector<unsigned char>(bytes.begin(), bytes.end())) ? 0 : 2;
    }
    if (argc == 3 && strcmp(argv[1], "wide-fixture") == 0) {
        XmSong song;
        song.channels = 64;
        song.patterns.resize(1);
        song.patterns[0].cells.resize(64 * 64);
        const int32_t channels[3] = {0, 39, 63};
        for (int32_t k = 0; k < 3; k++) {
            std::vector<int32_t> wave;
            for (int32_t i = 0; i < 40 + 20 * k; i++) wave.push_back(i * 60 / (40 + 20 * k) - 30);
            song.instruments.push_back(xm_simple_instrument(wave, 1, 0, static_cast<uint32_t>(wave.size())));
            for (int32_t row = k * 4; row < 64; row += 16) {
                XmCell& cell = song.patterns[0].cells[row * 64 + channels[k]];
                cell.note = static_cast<uint8_t>(37 + 5 * k + row / 16);
                cell.instrument = static_cast<uint8_t>(k + 1);
                cell.volume = 0x30;
            }
        }
        std::vector<uint8_t> bytes = xm_bytes(song);
        return write_file(argv[2], std::vector<unsigned char>(bytes.begin(), bytes.end())) ? 0 : 2;
    }
    if (argc == 3 && strcmp(argv[1], "complete-fixture") == 0) {
        std::vector<uint8_t> bytes = complete_fixture();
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
    fprintf(stderr, "usage: song_check sound FILE.wav | adds-up MIX.wav PART.wav... | fixture OUT.xm | vibrato-fixture OUT.xm | unknown-fixture OUT.xm | complete-fixture OUT.xm | eight-fixture OUT.xm | long-fixture OUT.xm | truncate IN OUT BYTES | flip IN OUT SEED\n");
    return 2;
}
