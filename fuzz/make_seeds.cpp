// make_seeds.cpp - writes the small seed songs of the fuzzer's corpus, built
// with the tests' XM writer: each one reaches a part of the loader and player
// that the intro's song does not (ping-pong and 16-bit samples, envelopes with
// sustain and loop, every effect and volume-column command the player knows,
// plain cells, missing patterns, a sample read past the end of the file,
// more channels, instruments and samples than the default mode plays, and
// compressed samples), and small MOD songs written by the MOD writer (the
// four-channel M.K. layout with every effect, FLT8's halves, many channels,
// a 15-sample Soundtracker file, a file cut inside its samples).
//
// Usage: make_seeds FOLDER   (cmake --build BUILD --target fuzz_seeds)
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/mod_writer.h"
#include "tools/common/xm_writer.h"

namespace {

XmCell cell(uint8_t note, uint8_t instrument, uint8_t volume = 0, uint8_t effect = 0, uint8_t param = 0) {
    return XmCell{note, instrument, volume, effect, param};
}

std::vector<int32_t> wave(int32_t count, int32_t step) {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < count; i++) frames.push_back((i * step) % 200 - 100);
    return frames;
}

// Two patterns over four channels, with every command the player reads.
XmSong effects_song() {
    XmSong song;
    song.channels = 4;
    song.song_length = 3;
    song.restart = 1;
    song.orders = {0, 1, 2}; // pattern 2 is missing from the file
    song.patterns.resize(2);
    for (XmPattern& pattern : song.patterns) {
        pattern.rows = 16;
        pattern.cells.resize(16 * 4);
    }
    song.patterns[1].packed = false;
    XmCell* a = song.patterns[0].cells.data();
    a[0] = cell(49, 1, 0x40, 0, 0x47);  // arpeggio
    a[1] = cell(61, 2, 0x65, 9, 0x02);  // sample offset, volume slide down
    a[2] = cell(37, 1, 0xC8, 12, 0x50); // panning, set volume above 64
    a[3] = cell(25, 2, 0xF0, 3, 0x10);  // portamento guard, pitch only
    a[5] = cell(0, 0, 0x74, 15, 0x03);  // speed 3, slide up
    a[6] = cell(97, 0, 0xD2);           // key-off, panning slide
    a[9] = cell(50, 1, 0x85, 15, 0x90); // tempo, fine volume down
    a[10] = cell(0, 0, 0xE3, 20, 0);    // effect K, panning slide right
    a[13] = cell(73, 2, 0x95, 9, 0);    // offset memory, fine volume up
    XmCell* b = song.patterns[1].cells.data();
    b[0] = cell(13, 1, 0x10);
    b[4] = cell(96, 2, 0x50, 15, 0);   // speed 0
    b[8] = cell(1, 3, 0, 0, 0x37);     // an instrument beyond the count
    b[12] = cell(120, 1);              // a note no sample plays

    XmInstrument looped;
    XmSample forward;
    forward.stored = xm_deltas(wave(300, 7));
    forward.type = 1;
    forward.loop_start = 100;
    forward.loop_length = 150;
    forward.relative_note = 12;
    forward.finetune = -40;
    looped.samples.push_back(forward);
    XmSample pingpong;
    pingpong.stored = xm_deltas(wave(200, 300));
    pingpong.sixteen_bit = true;
    pingpong.type = 2;
    pingpong.loop_start = 0;
    pingpong.loop_length = 200;
    looped.samples.push_back(pingpong);
    for (int i = 0; i < 96; i++) looped.keymap[i] = i % 2;
    looped.panning.points = {{0, 32}, {10, 64}, {20, 0}, {40, 32}};
    looped.panning.sustain = 1;
    looped.panning.loop_start = 2;
    looped.panning.loop_end = 3;
    looped.panning.flags = 7;
    looped.fadeout = 2000;
    song.instruments.push_back(looped);

    XmInstrument plain = xm_simple_instrument(wave(64, 13));
    plain.panning.points = {{0, 0}, {5, 64}};
    plain.panning.flags = 1;
    plain.fadeout = 65535;
    song.instruments.push_back(plain);
    return song;
}

// The old frequency table, one channel, a one-shot sample.
XmSong amiga_song() {
    XmSong song;
    song.channels = 1;
    song.flags = 0;
    song.patterns.resize(1);
    song.patterns[0].rows = 8;
    song.patterns[0].cells = {cell(49, 1, 0, 0, 0x37), cell(0, 0), cell(52, 1), cell(0, 0, 0, 0, 0x47)};
    song.instruments.push_back(xm_simple_instrument(wave(500, 3)));
    return song;
}

// A file that ends inside its sample data.
std::vector<uint8_t> cut_song() {
    std::vector<uint8_t> bytes = xm_bytes(amiga_song());
    bytes.erase(bytes.end() - 300, bytes.end());
    return bytes;
}

// MOD songs: every effect and extended effect over four channels, with
// looped and one-shot samples, finetunes and periods beyond the table.
ModSong mod_effects_song(const std::string& tag = "M.K.", int32_t channels = 4) {
    ModSong song;
    song.tag = tag;
    song.channels = channels;
    song.song_length = 3;
    song.orders = {0, 1, 0};
    song.patterns.resize(2);
    for (ModPattern& pattern : song.patterns) pattern.cells.resize(static_cast<size_t>(64 * channels));
    auto put = [&](int32_t p, int32_t row, int32_t channel, uint16_t period, uint8_t sample, uint8_t effect,
                   uint8_t param) {
        song.patterns[p].cells[static_cast<size_t>(row * channels + channel % channels)] =
            ModCell{period, sample, effect, param};
    };
    for (int32_t e = 0; e < 16; e++) put(0, e, e % 4, MOD_PERIODS[e * 2], static_cast<uint8_t>(1 + e % 3), e, 0x37);
    for (int32_t x = 0; x < 16; x++) put(1, x, x % 4, x % 2 ? MOD_PERIODS[x] : 0, x % 5 ? 0 : 2, 0xE,
                                         static_cast<uint8_t>(x << 4 | 2));
    put(0, 20, 1, 57, 1, 0x1, 0x40);
    put(0, 21, 2, 1712, 3, 0x2, 0x40);
    put(1, 30, 3, 300, 31, 0xF, 0x00);
    put(1, 40, 0, 0, 0, 0xD, 0x10);
    std::vector<int8_t> ramp, buzz;
    for (int32_t i = 0; i < 300; i++) ramp.push_back(static_cast<int8_t>(i % 100 - 50));
    for (int32_t i = 0; i < 64; i++) buzz.push_back(static_cast<int8_t>(i % 2 ? 90 : -90));
    song.samples.push_back(mod_sample(ramp));
    song.samples.back().finetune = -3;
    song.samples.push_back(mod_sample(buzz, false, 40));
    ModSample looped = mod_sample(ramp);
    looped.loop_start = 50;
    looped.loop_length = 40;
    looped.finetune = 7;
    song.samples.push_back(looped);
    return song;
}

ModSong soundtracker_song() {
    ModSong song = mod_effects_song();
    song.fifteen_samples = true;
    song.samples[2].loop_start = 100; // in bytes
    for (ModSample& sample : song.samples) sample.finetune = 0; // those trackers had none
    return song;
}

std::vector<uint8_t> cut_mod() {
    std::vector<uint8_t> bytes = mod_bytes(mod_effects_song());
    bytes.erase(bytes.end() - 200, bytes.end());
    return bytes;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

// 40 channels and 130 instruments, notes on channels 1, 33 and 40 naming
// instruments 1, 129 and 130; instrument 1 holds 20 samples, compressed and
// plain, its note map reaching past the 16th.
XmSong wide_song() {
    XmSong song;
    song.channels = 40;
    song.patterns.resize(1);
    song.patterns[0].rows = 16;
    song.patterns[0].cells.resize(16 * 40);
    XmCell* c = song.patterns[0].cells.data();
    c[0] = cell(49, 1, 0x40);
    c[32] = cell(52, 129, 0, 0xA, 0x02);
    c[4 * 40 + 39] = cell(56, 130, 0x30, 0x4, 0x44);
    c[8 * 40] = cell(60, 1, 0, 0xE, 0x93);
    c[12 * 40 + 32] = cell(61, 255);
    song.instruments.resize(130);
    for (size_t i = 1; i < 128; i++) song.instruments[i].header_size = 29; // the empty ones stored short
    XmInstrument& many = song.instruments[0];
    for (int32_t k = 0; k < 20; k++) {
        XmSample sample;
        sample.stored = wave(24 + k, 7 + k);
        if (k % 2) {
            sample.adpcm = true;
            for (int32_t d = 0; d < 16; d++) sample.adpcm_table[d] = static_cast<int8_t>(d * 9 - 70);
            for (int32_t& nibble : sample.stored) nibble &= 15;
        }
        sample.type = static_cast<uint8_t>(k % 3);
        sample.loop_start = 4;
        sample.loop_length = 12;
        many.samples.push_back(sample);
    }
    for (int32_t n = 0; n < 96; n++) many.keymap[n] = static_cast<uint8_t>(n % 20);
    song.instruments[128] = xm_simple_instrument(wave(40, 11), 1, 0, 40);
    song.instruments[129] = xm_simple_instrument(wave(30, 13), 2, 5, 20);
    return song;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    bool ok = write(folder + "/effects.xm", xm_bytes(effects_song())) &&
              write(folder + "/amiga.xm", xm_bytes(amiga_song())) && write(folder + "/cut.xm", cut_song()) &&
              write(folder + "/effects.mod", mod_bytes(mod_effects_song())) &&
              write(folder + "/flt8.mod", mod_bytes(mod_effects_song("FLT8", 8))) &&
              write(folder + "/channels.mod", mod_bytes(mod_effects_song("12CH", 12))) &&
              write(folder + "/soundtracker.mod", mod_bytes(soundtracker_song())) &&
              write(folder + "/cut.mod", cut_mod()) &&
              write(folder + "/wide.xm", xm_bytes(wide_song()));
    if (!ok) {
        std::fprintf(stderr, "make_seeds: cannot write to %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
