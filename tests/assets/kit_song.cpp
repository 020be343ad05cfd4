// kit_song - writes the test asset folder's song (tests/assets/kit/song.xm)
// with the project's XM writer: two channels, a looped square wave and a
// falling sine, four bars of a tune with a portamento and a vibrato, played
// in complete mode. Small on purpose; a test checks the committed file is
// what this writes.
//
// Usage: kit_song OUT.xm
#include <cmath>
#include <cstdio>

#include "tools/common/xm_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kit_song OUT.xm\n");
        return 2;
    }
    std::vector<int32_t> square(64), sine(64);
    for (int i = 0; i < 64; i++) {
        square[size_t(i)] = i < 32 ? 48 : -48;
        sine[size_t(i)] = int32_t(std::lround(90.0 * std::sin(i * 2.0 * 3.141592653589793 / 64.0)));
    }
    XmSong song;
    song.channels = 2;
    song.bpm = 140;
    song.instruments.push_back(xm_simple_instrument(square, 1, 0, 64));
    song.instruments.push_back(xm_simple_instrument(sine, 1, 0, 64));
    XmPattern pattern;
    pattern.rows = 64;
    pattern.cells.resize(size_t(pattern.rows) * song.channels);
    static const uint8_t tune[8] = {49, 53, 56, 61, 60, 56, 53, 51}; // C-4 E-4 G-4 C-5 B-4 G-4 E-4 D-4
    for (int step = 0; step < 8; step++) {
        XmCell& lead = pattern.cells[size_t(step * 8) * song.channels];
        lead.note = tune[step];
        lead.instrument = 1;
        XmCell& bass = pattern.cells[size_t(step * 8) * song.channels + 1];
        bass.note = uint8_t(tune[step % 2 == 0 ? 0 : 2] - 24);
        bass.instrument = 2;
    }
    pattern.cells[size_t(4 * 8 + 4) * song.channels].effect = 0x4; // vibrato
    pattern.cells[size_t(4 * 8 + 4) * song.channels].param = 0x44;
    pattern.cells[size_t(7 * 8 + 2) * song.channels].note = 49; // a slide down to C-4
    pattern.cells[size_t(7 * 8 + 2) * song.channels].effect = 0x3;
    pattern.cells[size_t(7 * 8 + 2) * song.channels].param = 0x20;
    song.patterns.push_back(pattern);
    std::vector<uint8_t> bytes = xm_bytes(song);
    FILE* file = std::fopen(argv[1], "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = file && std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "kit_song: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
