// mod_writer.h - builds small MOD files (the Amiga trackers' format) in
// memory, each field settable so a fixture can show one rule: the loader's
// tests, the fuzzers' seeds and the rule files write their MOD songs with it.
//
// A cell holds the Amiga period itself (mod_period gives the ProTracker
// table's period of a note); samples are signed 8-bit frames, lengths and
// loops are written in words as the format stores them. The 31-sample
// layout carries a four-byte tag after the order table (M.K., 6CHN, FLT8,
// ...); the old 15-sample layout has none.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct ModCell {
    uint16_t period = 0; // 0: no note
    uint8_t sample = 0;  // 0: none, 1..31
    uint8_t effect = 0;  // 0..15
    uint8_t param = 0;
};

struct ModSample {
    std::vector<int8_t> frames;
    int32_t length_words = -1; // written length in words; -1: from the frames (rounded up)
    int8_t finetune = 0;       // -8..7, stored in the low nibble
    uint8_t volume = 64;
    uint16_t loop_start = 0;   // in words (in bytes for a 15-sample file, as those trackers wrote)
    uint16_t loop_length = 1;  // in words; 1 (or 0): no loop
    std::string name;
};

struct ModPattern {
    std::vector<ModCell> cells; // 64 rows x channels; missing cells are empty
};

struct ModSong {
    std::string tag = "M.K."; // ignored when fifteen_samples
    int32_t channels = 4;       // the cells per row written (FLT8: 8, in two halves)
    bool fifteen_samples = false;
    std::string title = "mod writer";
    int32_t song_length = 1;
    uint8_t restart = 127;
    std::vector<uint8_t> orders = {0}; // as stored (FLT8: the writer doubles them)
    std::vector<ModPattern> patterns;
    std::vector<ModSample> samples; // at most 31 (15)
};

// ProTracker's periods for finetune 0, from C-1 (856) to B-3 (113).
static const uint16_t MOD_PERIODS[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// "C-2" -> 428; octaves 1 to 3 as ProTracker names them.
inline uint16_t mod_period(const char* name) {
    static const char* letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    for (int i = 0; i < 12; i++) {
        if (name[0] == letters[2 * i] && name[1] == letters[2 * i + 1]) {
            int index = i + 12 * (name[2] - '1');
            return index >= 0 && index < 36 ? MOD_PERIODS[index] : 0;
        }
    }
    return 0;
}

inline void mod_put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

inline void mod_put_cell(std::vector<uint8_t>& out, const ModCell& cell) {
    out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F)));
    out.push_back(static_cast<uint8_t>(cell.period));
    out.push_back(static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F)));
    out.push_back(cell.param);
}

inline int32_t mod_sample_words(const ModSample& sample) {
    return sample.length_words >= 0 ? sample.length_words : static_cast<int32_t>((sample.frames.size() + 1) / 2);
}

inline std::vector<uint8_t> mod_bytes(const ModSong& song) {
    std::vector<uint8_t> out(20, 0);
    memcpy(out.data(), song.title.data(), song.title.size() < 20 ? song.title.size() : 20);
    int32_t sample_slots = song.fifteen_samples ? 15 : 31;
    for (int32_t i = 0; i < sample_slots; i++) {
        ModSample sample = i < static_cast<int32_t>(song.samples.size()) ? song.samples[i] : ModSample();
        if (i >= static_cast<int32_t>(song.samples.size())) sample.volume = 0;
        std::vector<uint8_t> name(22, 0);
        memcpy(name.data(), sample.name.data(), sample.name.size() < 22 ? sample.name.size() : 22);
        out.insert(out.end(), name.begin(), name.end());
        mod_put16(out, static_cast<uint32_t>(mod_sample_words(sample)));
        out.push_back(static_cast<uint8_t>(sample.finetune & 0x0F));
        out.push_back(sample.volume);
        mod_put16(out, sample.loop_start);
        mod_put16(out, sample.loop_length);
    }
    bool flt8 = !song.fifteen_samples && song.tag == "FLT8";
    out.push_back(static_cast<uint8_t>(song.song_length));
    out.push_back(song.restart);
    std::vector<uint8_t> orders = song.orders;
    if (flt8) {
        for (uint8_t& order : orders) order = static_cast<uint8_t>(order * 2);
    }
    orders.resize(128, 0);
    out.insert(out.end(), orders.begin(), orders.end());
    if (!song.fifteen_samples) out.insert(out.end(), song.tag.begin(), song.tag.begin() + 4);
    for (const ModPattern& pattern : song.patterns) {
        auto cell_of = [&](int32_t row, int32_t channel) {
            size_t index = static_cast<size_t>(row * song.channels + channel);
            return index < pattern.cells.size() ? pattern.cells[index] : ModCell();
        };
        if (flt8) {
            // Two four-channel patterns: channels 1-4, then 5-8.
            for (int32_t half = 0; half < 2; half++) {
                for (int32_t row = 0; row < 64; row++) {
                    for (int32_t c = 0; c < 4; c++) mod_put_cell(out, cell_of(row, half * 4 + c));
                }
            }
        } else {
            for (int32_t row = 0; row < 64; row++) {
                for (int32_t c = 0; c < song.channels; c++) mod_put_cell(out, cell_of(row, c));
            }
        }
    }
    for (const ModSample& sample : song.samples) {
        std::vector<int8_t> frames = sample.frames;
        if (frames.size() % 2) frames.push_back(0);
        for (int8_t frame : frames) out.push_back(static_cast<uint8_t>(frame));
    }
    return out;
}

// A sample of frames, looped over all of them (or not).
inline ModSample mod_sample(const std::vector<int8_t>& frames, bool loop = true, uint8_t volume = 64) {
    ModSample sample;
    sample.frames = frames;
    sample.volume = volume;
    if (loop) {
        sample.loop_start = 0;
        sample.loop_length = static_cast<uint16_t>((frames.size() + 1) / 2);
    }
    return sample;
}
