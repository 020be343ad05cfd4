// xm_writer.h - builds Extended Module files in memory, each field settable
// so a fixture can show one rule: the tests, the benchmarks, the fuzzers'
// seeds, the rule files and the composer of the intro's song all write their
// songs with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Describes a song as plain structs and serializes it with xm_bytes: song header and order table,
// then the patterns, then each instrument with its sample headers and data. Values are written as
// given, without validation, so written counts, sizes and flags may disagree with the contents.
// The xm_put functions append to one growing byte vector, which makes the order of calls the file
// layout.
struct XmCell {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

struct XmSample {
    const char* name = ""; // up to 22 bytes, the rest zeros
    std::vector<int32_t> stored; // the values as stored in the file (deltas, unless read by a callback)
    bool sixteen_bit = false;
    uint8_t type = 0; // loop bits 0 and 1; bit 4 (16-bit) is added from sixteen_bit
    uint32_t loop_start = 0, loop_length = 0; // in frames
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relative_note = 0;
    // Stored compressed as 4-bit ADPCM (the header's reserved byte 0xAD):
    // the 16 deltas of adpcm_table, then two frames a byte, low nibble
    // first, stored holding each frame's index (0..15) into the table.
    bool adpcm = false;
    int8_t adpcm_table[16] = {};
};

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points;
    // An explicit count is written even when it differs from points, but 0 cannot be forced while
    // points has entries.
    uint8_t count = 0; // written as the point count; set from points when 0
    uint8_t sustain = 0, loop_start = 0, loop_end = 0, flags = 0;
};

struct XmInstrument {
    const char* name = ""; // up to 22 bytes, the rest zeros
    std::vector<XmSample> samples;
    int32_t sample_count = -1; // written count; -1: samples.size()
    // All zeros send every note to the instrument's first sample.
    uint8_t keymap[96] = {};
    XmEnvelope volume, panning;
    uint8_t vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
    uint16_t fadeout = 0;
    // The fields take 241 bytes when there are samples; zeros fill the remaining 22.
    uint32_t header_size = 263;
};

struct XmPattern {
    int32_t rows = 64;
    std::vector<XmCell> cells; // rows x channels; missing cells are empty
    bool packed = true;        // packed cells (mask bytes) or five plain bytes each
    // Packed, a cell with all five fields is stored as its five plain bytes
    // (shorter than with its mask), as trackers store it.
    bool full_cells_plain = false;
    bool empty = false;        // stored with packed size 0 and no data
};

struct XmSong {
    uint16_t channels = 4;
    uint16_t song_length = 1;
    uint16_t restart = 0;
    uint16_t flags = 1;
    uint16_t speed = 6;
    uint16_t bpm = 125;
    uint32_t header_size = 276;
    int32_t pattern_count = -1; // written count; -1: patterns.size()
    int32_t instrument_count = -1;
    std::vector<uint8_t> orders = {0};
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
    // Up to 20 bytes each, the rest zeros; null: blank (spaces).
    const char* name = nullptr;
    const char* tracker = nullptr;
};

// Low byte first, and bits above 16 are dropped: 0x1234 becomes 34 12.
inline void xm_put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void xm_put32(std::vector<uint8_t>& out, uint32_t value) {
    xm_put16(out, value & 0xFFFF);
    xm_put16(out, value >> 16);
}

// The text in a field of width bytes: cut to it, the rest zeros; a null
// text leaves the field blank (spaces).
inline void xm_put_text(std::vector<uint8_t>& out, const char* text, size_t width) {
    size_t length = 0;
    while (text && length < width && text[length]) length++;
    for (size_t i = 0; i < width; i++) out.push_back(i < length ? static_cast<uint8_t>(text[i]) : text ? 0 : ' ');
}

// The stored deltas of a sample whose frames are given.
inline std::vector<int32_t> xm_deltas(const std::vector<int32_t>& frames) {
    std::vector<int32_t> deltas;
    int32_t previous = 0;
    for (int32_t frame : frames) {
        // Frames 10, 30, 25 give 10, 20, -5. A step too wide for the sample wraps harmlessly: 100
        // to -100 is -200, stored in 8 bits as 56, and 100 + 56 wraps back to -100.
        deltas.push_back(frame - previous);
        previous = frame;
    }
    return deltas;
}

inline void xm_put_pattern(std::vector<uint8_t>& out, const XmPattern& pattern, int32_t channels) {
    std::vector<uint8_t> data;
    if (!pattern.empty) {
        for (int32_t i = 0; i < pattern.rows * channels; i++) {
            XmCell cell = i < static_cast<int32_t>(pattern.cells.size()) ? pattern.cells[i] : XmCell();
            uint8_t mask = 0x80 | (cell.note ? 1 : 0) | (cell.instrument ? 2 : 0) | (cell.volume ? 4 : 0) |
                           (cell.effect ? 8 : 0) | (cell.param ? 16 : 0);
            if (pattern.packed && !(pattern.full_cells_plain && mask == 0x9F)) {
                data.push_back(mask);
                if (cell.note) data.push_back(cell.note);
                if (cell.instrument) data.push_back(cell.instrument);
                if (cell.volume) data.push_back(cell.volume);
                if (cell.effect) data.push_back(cell.effect);
                if (cell.param) data.push_back(cell.param);
            } else {
                data.insert(data.end(), {cell.note, cell.instrument, cell.volume, cell.effect, cell.param});
            }
        }
    }
    xm_put32(out, 9);
    out.push_back(0);
    xm_put16(out, static_cast<uint32_t>(pattern.rows));
    xm_put16(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

inline void xm_put_envelope_points(std::vector<uint8_t>& out, const XmEnvelope& envelope) {
    // The format has room for exactly 12 points, 48 bytes; missing ones are zero and later ones
    // are dropped.
    for (size_t i = 0; i < 12; i++) {
        uint16_t x = i < envelope.points.size() ? envelope.points[i].first : 0;
        uint16_t y = i < envelope.points.size() ? envelope.points[i].second : 0;
        xm_put16(out, x);
        xm_put16(out, y);
    }
}

inline void xm_put_instrument(std::vector<uint8_t>& out, const XmInstrument& instrument) {
    size_t start = out.size();
    int32_t count = instrument.sample_count >= 0 ? instrument.sample_count
                                                  : static_cast<int32_t>(instrument.samples.size());
    xm_put32(out, instrument.header_size);
    xm_put_text(out, instrument.name, 22);
    out.push_back(0); // type
    xm_put16(out, static_cast<uint32_t>(count));
    if (count > 0) {
        xm_put32(out, 40);
        out.insert(out.end(), instrument.keymap, instrument.keymap + 96);
        xm_put_envelope_points(out, instrument.volume);
        xm_put_envelope_points(out, instrument.panning);
        auto count_of = [](const XmEnvelope& e) {
            return e.count ? e.count : static_cast<uint8_t>(e.points.size());
        };
        out.push_back(count_of(instrument.volume));
        out.push_back(count_of(instrument.panning));
        out.insert(out.end(), {instrument.volume.sustain, instrument.volume.loop_start, instrument.volume.loop_end,
                               instrument.panning.sustain, instrument.panning.loop_start,
                               instrument.panning.loop_end, instrument.volume.flags, instrument.panning.flags});
        out.insert(out.end(), {instrument.vibrato_type, instrument.vibrato_sweep, instrument.vibrato_depth,
                               instrument.vibrato_rate});
        xm_put16(out, instrument.fadeout);
    }
    if (out.size() < start + instrument.header_size) out.resize(start + instrument.header_size, 0);
    for (const XmSample& sample : instrument.samples) {
        uint32_t frame_bytes = sample.sixteen_bit ? 2 : 1;
        xm_put32(out, static_cast<uint32_t>(sample.stored.size()) * frame_bytes);
        xm_put32(out, sample.loop_start * frame_bytes);
        xm_put32(out, sample.loop_length * frame_bytes);
        out.push_back(sample.volume);
        out.push_back(static_cast<uint8_t>(sample.finetune));
        out.push_back(static_cast<uint8_t>(sample.type | (sample.sixteen_bit ? 0x10 : 0)));
        out.push_back(sample.panning);
        out.push_back(static_cast<uint8_t>(sample.relative_note));
        out.push_back(sample.adpcm ? 0xAD : 0);
        xm_put_text(out, sample.name, 22);
    }
    for (const XmSample& sample : instrument.samples) {
        if (sample.adpcm) {
            for (int8_t delta : sample.adpcm_table) out.push_back(static_cast<uint8_t>(delta));
            for (size_t i = 0; i < sample.stored.size(); i += 2) {
                int32_t high = i + 1 < sample.stored.size() ? sample.stored[i + 1] : 0;
                out.push_back(static_cast<uint8_t>((sample.stored[i] & 15) | (high & 15) << 4));
            }
            continue;
        }
        for (int32_t value : sample.stored) {
            if (sample.sixteen_bit) xm_put16(out, static_cast<uint16_t>(value));
            else out.push_back(static_cast<uint8_t>(value));
        }
    }
}

inline std::vector<uint8_t> xm_bytes(const XmSong& song) {
    std::vector<uint8_t> out;
    xm_put_text(out, "Extended Module: ", 17);
    xm_put_text(out, song.name, 20);
    out.push_back(0x1A);
    xm_put_text(out, song.tracker, 20);
    xm_put16(out, 0x0104); // version 1.04
    xm_put32(out, song.header_size);
    xm_put16(out, song.song_length);
    xm_put16(out, song.restart);
    xm_put16(out, song.channels);
    xm_put16(out, static_cast<uint32_t>(song.pattern_count >= 0 ? song.pattern_count : song.patterns.size()));
    xm_put16(out, static_cast<uint32_t>(song.instrument_count >= 0 ? song.instrument_count : song.instruments.size()));
    xm_put16(out, song.flags);
    xm_put16(out, song.speed);
    xm_put16(out, song.bpm);
    std::vector<uint8_t> orders = song.orders;
    orders.resize(256, 0);
    out.insert(out.end(), orders.begin(), orders.end());
    if (out.size() < 60 + song.header_size) out.resize(60 + song.header_size, 0);
    for (const XmPattern& pattern : song.patterns) xm_put_pattern(out, pattern, song.channels);
    for (const XmInstrument& instrument : song.instruments) xm_put_instrument(out, instrument);
    return out;
}

// A single-sample instrument playing frames (stored as 8-bit deltas) on every note.
inline XmInstrument xm_simple_instrument(const std::vector<int32_t>& frames, uint8_t type = 0,
                                         uint32_t loop_start = 0, uint32_t loop_length = 0) {
    XmInstrument instrument;
    XmSample sample;
    sample.stored = xm_deltas(frames);
    sample.type = type;
    // The sample stays 8-bit as long as type leaves bit 4 clear, so loop frames and bytes are the
    // same here.
    sample.loop_start = loop_start;
    sample.loop_length = loop_length;
    instrument.samples.push_back(sample);
    return instrument;
}
