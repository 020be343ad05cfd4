// rule_files.cpp - writes the rule files: small XM songs, each playing one
// rule of the format on one or two channels with plain waveforms (a saw, a
// square), so that a spectral comparison with another player sees at once a
// wrong pitch, a wrong volume or a note struck at the wrong time. The comment
// above each song says what FastTracker 2, the tracker that defined the
// format, does for that rule; bench/rules compares the renders.
//
// Usage: rule_files FOLDER [WORD ...]   writes FOLDER/NAME.xm for every rule
//                                       (and FOLDER/NAME.mod for the MOD rules)
//                                       (or those whose name holds a WORD)
//        rule_files --list              prints each rule's name and summary
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/rules/mod_rule_files.h"
#include "tools/common/xm_writer.h"

namespace {

// Effect numbers as stored (the letters are 10 onwards).
enum : uint8_t {
    ARP = 0x0, PORTA_UP = 0x1, PORTA_DOWN = 0x2, TONE = 0x3, VIBRATO = 0x4, TONE_VOL = 0x5, VIB_VOL = 0x6,
    TREMOLO = 0x7, PAN = 0x8, OFFSET = 0x9, VOL_SLIDE = 0xA, JUMP = 0xB, VOLUME = 0xC, BREAK = 0xD, EXT = 0xE,
    SPEED = 0xF, GLOBAL = 16, GLOBAL_SLIDE = 17, KEY_OFF = 20, ENV_POS = 21, PAN_SLIDE = 25, RETRIG = 27,
    TREMOR = 29, XFINE = 33
};
constexpr uint8_t NOTE_OFF = 97;

// "C-4" -> 49; "C#4" -> 50; "===" -> note-off.
uint8_t n(const char* name) {
    if (name[0] == '=') return NOTE_OFF;
    static const char* letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    for (int i = 0; i < 12; i++)
        if (name[0] == letters[2 * i] && name[1] == letters[2 * i + 1])
            return static_cast<uint8_t>(1 + i + 12 * (name[2] - '0'));
    return 0;
}

// Volume column: set volume v (0..64).
uint8_t v(int volume) { return static_cast<uint8_t>(0x10 + volume); }

std::vector<int32_t> saw(int32_t frames = 32, int32_t amplitude = 64) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < frames; i++) out.push_back(-amplitude + 2 * amplitude * i / frames);
    return out;
}

std::vector<int32_t> square(int32_t frames = 32, int32_t amplitude = 48) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < frames; i++) out.push_back(i < frames / 2 ? amplitude : -amplitude);
    return out;
}

XmInstrument looped(const std::vector<int32_t>& frames) {
    return xm_simple_instrument(frames, 1, 0, static_cast<uint32_t>(frames.size()));
}

// Instrument 3: a saw with a volume envelope (attack, sustain point 1, fall)
// and a fadeout, so note-offs, fadeouts and envelope positions are heard.
XmInstrument enveloped(bool sustain = true, uint16_t fadeout = 0x200) {
    XmInstrument instrument = looped(saw());
    instrument.volume.points = {{0, 64}, {8, 40}, {40, 56}, {80, 8}};
    instrument.volume.sustain = 1;
    instrument.volume.flags = static_cast<uint8_t>(1 | (sustain ? 2 : 0));
    instrument.fadeout = fadeout;
    return instrument;
}

// A song of one or more 32-row patterns over the channels, with the saw as
// instrument 1 and the square (sample volume 40, panned left of centre) as 2.
XmSong song(uint16_t channels = 2, int patterns = 1, int32_t rows = 32) {
    XmSong s;
    s.channels = channels;
    s.patterns.resize(static_cast<size_t>(patterns));
    for (XmPattern& p : s.patterns) p.rows = rows;
    s.orders.clear();
    for (int i = 0; i < patterns; i++) s.orders.push_back(static_cast<uint8_t>(i));
    s.song_length = static_cast<uint16_t>(patterns);
    s.instruments.push_back(looped(saw()));
    XmInstrument sq = looped(square());
    sq.samples[0].volume = 40;
    sq.samples[0].panning = 80;
    s.instruments.push_back(sq);
    return s;
}

XmCell& at(XmSong& s, int32_t p, int32_t row, int32_t channel) {
    XmPattern& pattern = s.patterns[static_cast<size_t>(p)];
    size_t index = static_cast<size_t>(row) * s.channels + static_cast<size_t>(channel);
    if (pattern.cells.size() <= index) pattern.cells.resize(index + 1);
    return pattern.cells[index];
}

void put(XmSong& s, int32_t row, int32_t channel, uint8_t note, uint8_t instrument = 0, uint8_t volume = 0,
         uint8_t effect = 0, uint8_t param = 0, int32_t p = 0) {
    at(s, p, row, channel) = XmCell{note, instrument, volume, effect, param};
}

void fx(XmSong& s, int32_t row, int32_t channel, uint8_t effect, uint8_t param, int32_t p = 0) {
    XmCell& c = at(s, p, row, channel);
    c.effect = effect;
    c.param = param;
}

// The byte offset of pattern p's header in a written file.
size_t pattern_offset(const std::vector<uint8_t>& bytes, int p) {
    size_t at_byte = 60 + (bytes[60] | bytes[61] << 8 | bytes[62] << 16 | static_cast<size_t>(bytes[63]) << 24);
    for (int i = 0; i < p; i++) {
        size_t header = bytes[at_byte] | bytes[at_byte + 1] << 8;
        at_byte += header + (bytes[at_byte + 7] | bytes[at_byte + 8] << 8);
    }
    return at_byte;
}

// ---- 1. Reading files --------------------------------------------------

// FT2 reads each pattern header's length field and skips to its end before
// the packed data: a header of 13 bytes (four unused ones) plays as usual.
XmSong pattern_header_13() {
    XmSong s = song(1, 2, 16);
    for (int p = 0; p < 2; p++)
        for (int r = 0; r < 16; r += 4) put(s, r, 0, n(p ? "E-4" : "C-4"), 1, 0, 0, 0, p);
    return s;
}
void pattern_header_13_bytes(std::vector<uint8_t>& bytes) {
    for (int p = 0; p < 2; p++) {
        size_t at_byte = pattern_offset(bytes, p);
        bytes[at_byte] = 13;
        bytes.insert(bytes.begin() + static_cast<long>(at_byte + 9), {0, 0, 0, 0});
    }
}

// Packed data that ends before all the rows the header declares: the rest of
// the pattern is empty (FT2 fills a pattern with empty cells before reading
// its packed data). The header says 32 rows; the data holds 16.
XmSong pattern_data_short() {
    XmSong s = song(1, 2, 16);
    for (int p = 0; p < 2; p++)
        for (int r = 0; r < 16; r += 4) put(s, r, 0, n(p ? "G-4" : "C-4"), 1, 0, 0, 0, p);
    return s;
}
void pattern_data_short_bytes(std::vector<uint8_t>& bytes) {
    size_t at_byte = pattern_offset(bytes, 0);
    bytes[at_byte + 5] = 32;
}

// A packed size larger than the cells need: the pattern's cells are read
// from the start of its data and the loader goes on at the declared end,
// past the ten bytes no cell uses.
XmSong pattern_packed_size_beyond_cells() {
    XmSong s = song(1, 2, 16);
    for (int p = 0; p < 2; p++)
        for (int r = 0; r < 16; r += 4) put(s, r, 0, n(p ? "A-4" : "D-4"), 1, 0, 0, 0, p);
    return s;
}
void pattern_packed_size_beyond_cells_bytes(std::vector<uint8_t>& bytes) {
    size_t at_byte = pattern_offset(bytes, 0);
    size_t size = bytes[at_byte + 7] | bytes[at_byte + 8] << 8;
    bytes[at_byte + 7] = static_cast<uint8_t>(size + 10);
    bytes[at_byte + 8] = static_cast<uint8_t>((size + 10) >> 8);
    bytes.insert(bytes.begin() + static_cast<long>(at_byte + 9 + size), 10, 0x80);
}

// Instrument headers of 243 bytes (the tracker's own size plus two), then
// of 300: FT2 reads the header length and skips to the sample headers.
XmSong instrument_header_sizes() {
    XmSong s = song(2);
    s.instruments[0].header_size = 243;
    s.instruments[1].header_size = 300;
    for (int r = 0; r < 32; r += 8) {
        put(s, r, 0, n("C-4"), 1);
        put(s, r + 4, 1, n("G-4"), 2);
    }
    return s;
}

// An instrument header shorter than its fields: FT2 reads the header length
// and no more, the fields past it (here C-4's note map entry onwards, the
// envelopes and the fadeout) are zeros, and the sample headers follow at
// once. A loader reading the whole header would take C-4's entry from the
// sample header's length byte and play nothing.
XmSong instrument_header_short() {
    XmSong s = song(2);
    for (int r = 0; r < 32; r += 8) {
        put(s, r, 0, n("C-4"), 1);
        put(s, r + 4, 1, n("G-4"), 2);
    }
    return s;
}
void instrument_header_short_bytes(std::vector<uint8_t>& bytes) {
    size_t at_byte = pattern_offset(bytes, 1); // the first instrument
    size_t size = bytes[at_byte] | bytes[at_byte + 1] << 8;
    bytes[at_byte] = 81;
    bytes[at_byte + 1] = 0;
    bytes.erase(bytes.begin() + static_cast<long>(at_byte + 81), bytes.begin() + static_cast<long>(at_byte + size));
}

// An instrument with no samples is stored as its 29-byte header alone; the
// next instrument follows at once. Notes of the empty one are silent.
XmSong instrument_header_29() {
    XmSong s = song(1);
    XmInstrument empty;
    empty.header_size = 29;
    s.instruments.insert(s.instruments.begin(), empty);
    for (int r = 0; r < 32; r += 4) put(s, r, 0, n(r % 8 ? "E-4" : "C-4"), static_cast<uint8_t>(r % 8 ? 1 : 2));
    return s;
}

// The sample header size field stored in the instrument header may hold
// another value than 40 (some writers store 0); the sample headers are 40
// bytes each all the same, as FT2 reads them.
XmSong sample_header_size_field() {
    XmSong s = song(1);
    for (int r = 0; r < 32; r += 4) put(s, r, 0, n(r % 8 ? "D-4" : "A-3"), static_cast<uint8_t>(1 + r / 4 % 2));
    return s;
}
void sample_header_size_field_bytes(std::vector<uint8_t>& bytes) {
    size_t at_byte = pattern_offset(bytes, 1); // the first instrument
    bytes[at_byte + 29] = 0;
}

// A header's speed and tempo beyond what an F can set: the tracker starts a
// song of speed 0 at speed 6 and one of tempo 0 at 125, a tempo under 32 at
// 32 and one above 1000 at 1000. A note on every other row, its pitch
// changing, shows how long each row lasts.
XmSong header_timing(uint16_t speed, uint16_t bpm) {
    XmSong s = song(1);
    s.speed = speed;
    s.bpm = bpm;
    static const char* const notes[] = {"C-4", "E-4", "G-4", "C-5"};
    for (int r = 0; r < 32; r += 2) put(s, r, 0, n(notes[r / 2 % 4]), 1);
    return s;
}
XmSong header_speed_0() { return header_timing(0, 125); }
XmSong header_tempo_0() { return header_timing(6, 0); }
XmSong header_tempo_under_32() { return header_timing(3, 16); }
XmSong header_tempo_above_1000() { return header_timing(16, 2000); }

// More channels, instruments and samples than FastTracker 2 writes, as
// openmpt123 plays them: 64 channels (a saw on channel 1, squares on 33 and
// 64, all heard).
XmSong channels_64() {
    XmSong s = song(64, 1, 32);
    for (int r = 0; r < 32; r += 8) {
        put(s, r, 0, n("C-4"), 1, v(40));
        put(s, r + 2, 32, n("E-4"), 2, v(40));
        put(s, r + 4, 63, n("G-4"), 2, v(40));
    }
    return s;
}

// 130 instruments: 129 a square an octave up, 130 a saw; a cell's
// instrument 255 is no instrument (the note keeps the one before).
XmSong instruments_130() {
    XmSong s = song(2, 1, 32);
    s.instruments.resize(130);
    XmInstrument up = looped(square(16));
    up.samples[0].volume = 40;
    s.instruments[128] = up;
    s.instruments[129] = looped(saw(64));
    const char* notes[] = {"C-4", "D-4", "E-4", "F-4"};
    const uint8_t numbers[] = {1, 129, 130, 255};
    for (int k = 0; k < 4; k++) put(s, k * 8, 0, n(notes[k]), numbers[k], v(40));
    put(s, 4, 1, n("C-3"), 130, v(30));
    return s;
}

// An instrument of 20 samples, each a square of its own length; the note
// map gives C-4 sample 1, D-4 sample 17 and E-4 sample 20.
XmSong instrument_20_samples() {
    XmSong s = song(1, 1, 32);
    XmInstrument many;
    for (int k = 0; k < 20; k++) many.samples.push_back(looped(square(16 + 4 * k, 40)).samples[0]);
    many.keymap[n("D-4") - 1] = 16;
    many.keymap[n("E-4") - 1] = 19;
    s.instruments[0] = many;
    const char* notes[] = {"C-4", "D-4", "E-4", "D-4"};
    for (int k = 0; k < 4; k++) put(s, k * 8, 0, n(notes[k]), 1, v(40));
    return s;
}

// ModPlug Tracker's compressed samples (sample header byte 17 = 0xAD): a
// table of 16 deltas and a nibble a frame. Instrument 1 a saw and 2 a square
// stored so, 3 the same saw stored plainly.
XmSong compressed_samples() {
    XmSong s = song(2, 1, 32);
    const int8_t table[16] = {0, 1, 2, 4, 8, 16, 32, 64, -1, -2, -4, -8, -16, -32, -48, -64};
    auto packed = [&](const std::vector<uint8_t>& nibbles) {
        XmInstrument instrument = looped(std::vector<int32_t>(nibbles.size(), 0));
        XmSample& sample = instrument.samples[0];
        sample.adpcm = true;
        std::copy(std::begin(table), std::end(table), sample.adpcm_table);
        sample.stored.assign(nibbles.begin(), nibbles.end());
        return instrument;
    };
    // A saw: -64, then rising by 4 a frame to 60.
    std::vector<uint8_t> saw_nibbles(31, 3);
    saw_nibbles.insert(saw_nibbles.begin(), 15);
    std::vector<int32_t> saw_frames;
    int8_t running = 0;
    for (uint8_t nibble : saw_nibbles) saw_frames.push_back(running = static_cast<int8_t>(running + table[nibble]));
    // A square of 64 and -64, through 0 between its halves.
    std::vector<uint8_t> square_nibbles = {7};
    square_nibbles.insert(square_nibbles.end(), 15, 0);
    square_nibbles.insert(square_nibbles.end(), {15, 15});
    square_nibbles.insert(square_nibbles.end(), 14, 0);
    square_nibbles.insert(square_nibbles.end(), {7});
    s.instruments = {packed(saw_nibbles), packed(square_nibbles), looped(saw_frames)};
    for (int r = 0; r < 32; r += 8) {
        put(s, r, 0, n(r < 16 ? "C-4" : "G-4"), r % 16 ? 3 : 1, v(40));
        put(s, r + 4, 1, n("E-4"), 2, v(32));
    }
    return s;
}

// ---- 2. Global volume --------------------------------------------------

// Gxx sets the song's global volume from tick 0 of its row; values above
// 0x40 count as 0x40.
XmSong global_volume_set() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-4"), 1);
    put(s, 0, 1, n("G-4"), 2);
    fx(s, 8, 1, GLOBAL, 0x10);
    fx(s, 16, 1, GLOBAL, 0x60);
    fx(s, 24, 1, GLOBAL, 0x08);
    return s;
}

// Hxy slides the global volume on every tick but the first; H00 uses the
// last nonzero parameter; the volume stays within 0..64. It belongs to the
// song: the slide on channel 1 changes channel 0's note too, and a new note
// does not restore it.
XmSong global_volume_slide() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-4"), 1);
    for (int r = 2; r < 8; r++) fx(s, r, 1, GLOBAL_SLIDE, r == 2 ? 0x03 : 0x00);
    put(s, 10, 0, n("E-4"), 1);
    for (int r = 12; r < 18; r++) fx(s, r, 1, GLOBAL_SLIDE, r == 12 ? 0x40 : 0x00);
    for (int r = 20; r < 30; r++) fx(s, r, 1, GLOBAL_SLIDE, 0x0F);
    put(s, 24, 0, n("G-4"), 1);
    return s;
}

// Global volume set on channel 1 and a note on channel 0 of the same row,
// then a G on channel 0 with a note on channel 1: every channel's volume on
// that tick uses the new global volume, whichever channel set it.
XmSong global_volume_same_row() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-4"), 1, 0, GLOBAL, 0x40);
    put(s, 8, 0, n("E-4"), 1);
    fx(s, 8, 1, GLOBAL, 0x10);
    put(s, 16, 1, n("G-4"), 1, 0, 0, 0);
    fx(s, 16, 0, GLOBAL, 0x30);
    put(s, 24, 0, n("C-5"), 1, 0, GLOBAL_SLIDE, 0x20);
    return s;
}

// G in a later channel than the note's: FT2 works out every channel's
// volume after all the channels' effects, so the note's volume changes on
// the G's tick 0, not one tick later; the same for a G in the note's own
// channel.
XmSong global_volume_tick() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-4"), 1);
    fx(s, 4, 1, GLOBAL, 0x10);
    fx(s, 8, 1, GLOBAL, 0x40);
    fx(s, 12, 0, GLOBAL, 0x10);
    fx(s, 16, 0, GLOBAL, 0x40);
    fx(s, 20, 1, GLOBAL, 0x08);
    fx(s, 21, 1, GLOBAL, 0x30);
    fx(s, 22, 1, GLOBAL, 0x04);
    fx(s, 23, 1, GLOBAL, 0x40);
    return s;
}

// ---- 3. Row timing -----------------------------------------------------

// EEx repeats its row x more times; EDx on the same row strikes the note on
// tick x of the row's first pass (the row's notes are read once).
XmSong pattern_delay_note_delay() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0xE2);
    put(s, 0, 1, n("G-4"), 2, 0, EXT, 0xD3);
    put(s, 4, 0, n("E-4"), 1);
    put(s, 8, 1, n("A-4"), 2, 0, EXT, 0xD4);
    fx(s, 8, 0, EXT, 0xE1);
    put(s, 12, 0, n("C-4"), 1);
    return s;
}

// EEx with E9y (and with Rxy): the retrigger counts ticks through the
// repeats of the row as through one long row.
XmSong pattern_delay_retrigger() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0x94);
    fx(s, 0, 1, EXT, 0xE2);
    put(s, 8, 0, n("E-4"), 1, 0, RETRIG, 0x83);
    fx(s, 8, 1, EXT, 0xE1);
    put(s, 16, 0, n("G-4"), 1);
    return s;
}

// EEx on the row of a pattern loop's end: the row is delayed on each pass,
// and the loop goes back to the row after its start, not to the start
// itself (whatever the delay's length): a quirk of FT2's that openmpt123
// reproduces; xmp goes back to the start.
XmSong pattern_delay_loop() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0x60);
    put(s, 2, 0, n("E-4"), 1);
    put(s, 4, 0, n("G-4"), 1, 0, EXT, 0x62);
    fx(s, 4, 1, EXT, 0xE2);
    put(s, 8, 0, n("C-5"), 1);
    return s;
}

// E90: a retrigger every 0 ticks never repeats the note within the row; the
// row's note plays once.
XmSong e90() {
    XmSong s = song(2);
    s.speed = 8;
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0x90);
    fx(s, 2, 0, EXT, 0x90);
    put(s, 4, 0, n("E-4"), 1, v(40), EXT, 0x90);
    fx(s, 6, 0, EXT, 0x90);
    put(s, 8, 1, n("G-4"), 2, 0, EXT, 0x90);
    return s;
}

// E6x and Bxx on one row: the position jump wins at once (FT2 keeps one
// "next row" for both, and the jump moves to the next order), so the loop
// never goes back; its counter stays set, and each time the song comes round
// to that row again it counts down (openmpt123 plays those rounds before it
// calls the song done; so does ours, playing on as long).
XmSong loop_with_jump() {
    XmSong s = song(2, 3, 16);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0x60);
    put(s, 4, 0, n("E-4"), 1, 0, EXT, 0x62);
    fx(s, 4, 1, JUMP, 0x02);
    put(s, 0, 0, n("A-4"), 1, 0, 0, 0, 1);
    put(s, 0, 0, n("G-4"), 2, 0, 0, 0, 2);
    return s;
}

// E6x and Dxx on one row: the break wins at once and goes to the next
// pattern's row xx; the loop's counter stays set and counts down each time
// the song comes round to that row again. FT2 keeps one next row for B, D
// and E6x: with the loop's end in a channel after the break, the next
// pattern starts at the loop's start row instead (03-break-then-loop).
XmSong loop_with_break() {
    XmSong s = song(2, 2, 16);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0x60);
    put(s, 4, 0, n("E-4"), 1, 0, EXT, 0x62);
    fx(s, 4, 1, BREAK, 0x04);
    put(s, 4, 0, n("G-4"), 2, 0, 0, 0, 1);
    put(s, 8, 0, n("C-5"), 2, 0, 0, 0, 1);
    return s;
}

// Dxx in channel 0 and the end of channel 1's loop on the same row: the
// song leaves the pattern, and the loop's start row (1), the last row named
// on the row, is where the next pattern starts, not the break's row 5.
XmSong break_then_loop() {
    XmSong s = song(2, 2, 16);
    put(s, 0, 0, n("C-4"), 1);
    fx(s, 1, 1, EXT, 0x60);
    fx(s, 3, 0, BREAK, 0x05);
    fx(s, 3, 1, EXT, 0x62);
    put(s, 0, 0, n("E-4"), 1, 0, 0, 0, 1);
    put(s, 1, 0, n("G-4"), 2, 0, 0, 0, 1);
    put(s, 5, 0, n("C-5"), 1, 0, 0, 0, 1);
    return s;
}

// A loop's start is kept from one pattern to the next: pattern 1's E61,
// without an E60 of its own, goes back to row 4, where pattern 0's E60
// stood.
XmSong loop_start_kept() {
    XmSong s = song(1, 2, 16);
    put(s, 0, 0, n("C-4"), 1);
    put(s, 4, 0, n("E-4"), 1, 0, EXT, 0x60);
    put(s, 8, 0, n("G-4"), 1);
    put(s, 0, 0, n("C-5"), 1, 0, 0, 0, 1);
    put(s, 4, 0, n("A-4"), 1, 0, 0, 0, 1);
    put(s, 8, 0, n("D-4"), 1, 0, EXT, 0x61, 1);
    return s;
}

// Loops on two channels at once: each channel keeps its own start and
// count; an inner loop (channel 1) runs fully within each pass of the outer
// one (channel 0), whose start is set again by its own E60.
XmSong nested_loops() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0x60);
    put(s, 2, 1, n("G-4"), 2, 0, EXT, 0x60);
    put(s, 3, 1, n("A-4"), 2, 0, EXT, 0x61);
    put(s, 5, 0, n("E-4"), 1, 0, EXT, 0x61);
    put(s, 8, 0, n("C-5"), 1);
    return s;
}

// A loop that never ends: after the first loop (E61 on row 2) is done, FT2
// keeps the loop's start row, so the second end (E61 on row 4) goes back to
// it too; then the two ends take turns, each finding the counter the other
// left, and the song never reaches row 5 (the loop on rows 8 and 9 is never
// played). openmpt123 ends the song where it finds it repeating.
XmSong loop_again() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0x60);
    put(s, 2, 0, n("E-4"), 1, 0, EXT, 0x61);
    put(s, 4, 0, n("G-4"), 1, 0, EXT, 0x61);
    put(s, 8, 0, n("C-5"), 1, 0, EXT, 0x60);
    put(s, 9, 0, n("A-4"), 1, 0, EXT, 0x62);
    put(s, 12, 0, n("C-4"), 1);
    return s;
}

// Bxx and Dyy on one row: the song goes to order xx, row yy.
XmSong jump_and_break() {
    XmSong s = song(2, 3, 16);
    put(s, 0, 0, n("C-4"), 1);
    fx(s, 4, 0, JUMP, 0x02);
    fx(s, 4, 1, BREAK, 0x08);
    put(s, 0, 0, n("A-4"), 1, 0, 0, 0, 1);
    put(s, 0, 0, n("E-4"), 2, 0, 0, 0, 2);
    put(s, 8, 0, n("G-4"), 2, 0, 0, 0, 2);
    return s;
}

// A jump (Dxx) on a row with a pattern delay: the delay's repeats play out
// first, then the break lands on its row of the next pattern.
XmSong jump_with_pattern_delay() {
    XmSong s = song(2, 2, 16);
    put(s, 0, 0, n("C-4"), 1, 0, VOL_SLIDE, 0x02);
    for (int r = 1; r < 4; r++) fx(s, r, 0, VOL_SLIDE, 0x02);
    fx(s, 4, 0, EXT, 0xE3);
    fx(s, 4, 1, BREAK, 0x04);
    put(s, 4, 0, n("G-4"), 2, 0, 0, 0, 1);
    return s;
}

// ---- 4. Tremor ---------------------------------------------------------

// Txy: the volume is on for x+1 ticks and off for y+1 ticks, counting on
// every tick but the first of each row; T00 uses the last parameter. The
// volume after the tremor is the channel's volume, on or off as the last
// tick left it until something sets it again.
XmSong tremor_memory() {
    XmSong s = song(1);
    s.speed = 4;
    put(s, 0, 0, n("C-4"), 1, 0, TREMOR, 0x21);
    for (int r = 1; r < 6; r++) fx(s, r, 0, TREMOR, 0x00);
    put(s, 8, 0, n("E-4"), 1, 0, TREMOR, 0x13);
    for (int r = 9; r < 12; r++) fx(s, r, 0, TREMOR, 0x00);
    return s;
}

// The tremor's counter runs on across rows (it is not restarted by a new
// row or a note without an instrument); an instrument number, alone or
// with a note, restores the default volume and starts the counter afresh.
XmSong tremor_counter() {
    XmSong s = song(1);
    s.speed = 3;
    put(s, 0, 0, n("C-4"), 1, 0, TREMOR, 0x12);
    fx(s, 1, 0, TREMOR, 0x12);
    put(s, 2, 0, n("E-4"), 0, 0, TREMOR, 0x12);
    put(s, 3, 0, 0, 1, 0, TREMOR, 0x12);
    fx(s, 4, 0, TREMOR, 0x12);
    put(s, 6, 0, 0, 1, v(32), TREMOR, 0x12);
    put(s, 10, 0, n("G-4"), 1);
    return s;
}

// ---- 5. Note-off and key-off -------------------------------------------

// K00 is a note-off on tick 0 (like the note-off note); Kxx releases the
// note on tick xx of the row. Without a volume envelope the note-off cuts.
XmSong key_off_tick() {
    XmSong s = song(2);
    s.speed = 8;
    put(s, 0, 0, n("C-4"), 1);
    fx(s, 4, 0, KEY_OFF, 0x00);
    put(s, 8, 0, n("E-4"), 1);
    fx(s, 12, 0, KEY_OFF, 0x05);
    put(s, 16, 1, n("G-4"), 3);
    fx(s, 20, 1, KEY_OFF, 0x03);
    s.instruments.push_back(enveloped(true, 0x400));
    return s;
}

// Kxx beside a note on its row: the note strikes on tick 0 and is
// released on tick xx; K00 beside a note releases it at once (a note-off
// without envelope: silence); Kxx past the row's last tick never acts.
XmSong key_off_with_note() {
    XmSong s = song(1);
    s.instruments.push_back(enveloped(true, 0x400));
    put(s, 0, 0, n("C-4"), 3, 0, KEY_OFF, 0x03);
    put(s, 8, 0, n("E-4"), 1, 0, KEY_OFF, 0x00);
    put(s, 12, 0, n("G-4"), 1, 0, KEY_OFF, 0x09);
    put(s, 16, 0, n("C-4"), 3);
    fx(s, 20, 0, KEY_OFF, 0x02);
    put(s, 24, 0, n("E-4"), 1, v(40), KEY_OFF, 0x04);
    return s;
}

// A note-off without a volume envelope cuts the note at once; with one,
// the envelope leaves its sustain and the fadeout lowers the volume.
XmSong note_off_envelope() {
    XmSong s = song(2);
    s.instruments.push_back(enveloped(true, 0x300));
    put(s, 0, 0, n("C-4"), 1);
    put(s, 0, 1, n("G-4"), 3);
    put(s, 8, 0, n("==="));
    put(s, 12, 1, n("==="));
    put(s, 16, 0, n("E-4"), 3);
    put(s, 20, 0, n("==="));
    return s;
}

// The sustain point and the note-off: a note-off before the envelope
// reaches its sustain point lets it run on past it without stopping; a
// sustain on the first point holds from tick 0; a sustain on the last
// point holds there after the note-off too (the envelope has ended) while
// the fadeout lowers the note.
XmSong note_off_sustain_points() {
    XmSong s = song(1);
    XmInstrument slow = enveloped(true, 0x100);
    slow.volume.points = {{0, 16}, {48, 64}, {96, 8}};
    slow.volume.sustain = 1;
    XmInstrument first = slow;
    first.volume.sustain = 0;
    XmInstrument last = slow;
    last.volume.sustain = 2;
    s.instruments.push_back(slow);
    s.instruments.push_back(first);
    s.instruments.push_back(last);
    put(s, 0, 0, n("C-4"), 3);
    put(s, 3, 0, n("==="));
    put(s, 12, 0, n("C-4"), 4);
    put(s, 17, 0, n("==="));
    put(s, 22, 0, n("C-4"), 5);
    put(s, 26, 0, n("==="));
    return s;
}

// With sustain off the envelope runs on without waiting; a note-off still
// starts the fadeout (fadeout 0: the volume stays).
XmSong note_off_no_sustain() {
    XmSong s = song(2);
    s.instruments.push_back(enveloped(false, 0));
    s.instruments.push_back(enveloped(false, 0x800));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 12, 0, n("==="));
    put(s, 16, 1, n("E-4"), 4);
    put(s, 20, 1, n("==="));
    return s;
}

// A note-off with an instrument number: the instrument resets the volume
// and panning but the note stays released, its envelope and fadeout going
// on (without a volume envelope the note plays on at the restored volume);
// a note-off with an instrument that does not exist is a note-off all the
// same.
XmSong note_off_instrument() {
    XmSong s = song(2);
    s.instruments.push_back(enveloped(true, 0x100));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 6, 0, n("==="), 3);
    put(s, 16, 1, n("G-4"), 3, v(48));
    put(s, 20, 1, n("==="), 9);
    put(s, 24, 0, n("E-4"), 1, v(50));
    put(s, 28, 0, n("==="), 1);
    return s;
}

// A note-off with another instrument's number while an enveloped note
// plays, and a note-off after an instrument number that does not exist:
// the playing note is released as its own instrument plays it (its
// envelope leaves the sustain, its fadeout runs).
XmSong note_off_instrument_change() {
    XmSong s = song(2);
    s.instruments.push_back(enveloped(true, 0x200));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 6, 0, n("==="), 1);
    put(s, 16, 1, n("G-4"), 3, v(48));
    put(s, 20, 1, 0, 9);
    put(s, 24, 1, n("==="));
    return s;
}

// A note without an instrument number after a note-off: the note strikes,
// but (no instrument) the key stays released and the fadeout goes on; on
// an instrument without a volume envelope the note-off left the volume at
// 0, so the new note is silent until a volume or instrument comes.
XmSong note_after_note_off() {
    XmSong s = song(1);
    s.instruments.push_back(enveloped(true, 0x200));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 4, 0, n("==="));
    put(s, 8, 0, n("E-4"));
    put(s, 16, 0, n("C-4"), 1);
    put(s, 18, 0, n("==="));
    put(s, 20, 0, n("G-4"));
    put(s, 24, 0, n("E-4"), 0, v(40));
    return s;
}

// The fadeout lowers the volume by its rate every tick from the note-off on
// (65536 is full); a new note restores it.
XmSong fadeout_update() {
    XmSong s = song(1);
    s.instruments.push_back(enveloped(true, 0x180));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 2, 0, n("==="));
    put(s, 10, 0, n("E-4"), 3);
    put(s, 12, 0, n("==="), 0, 0, VOL_SLIDE, 0x04);
    put(s, 20, 0, n("G-4"), 3);
    put(s, 22, 0, n("==="), 0, v(20));
    return s;
}

// ---- 6. Instruments without notes, notes without instruments ------------

// An instrument number alone resets the volume and panning to the defaults
// of the sample that plays and restarts the envelopes, but strikes no new
// note.
XmSong instrument_alone() {
    XmSong s = song(2);
    s.instruments.push_back(enveloped(true, 0x200));
    put(s, 0, 0, n("C-4"), 1, v(16));
    put(s, 4, 0, 0, 1);
    put(s, 8, 0, 0, 0, v(10));
    put(s, 12, 0, 0, 2);
    put(s, 16, 1, n("G-4"), 3);
    put(s, 20, 1, n("==="));
    put(s, 24, 1, 0, 3);
    return s;
}

// An instrument number alone after a note-off: the key is held again, the
// fadeout and the envelopes start over and the volume is the sample's, so
// a released note (with an envelope) comes back; a note cut by a note-off
// without an envelope comes back at the sample's volume too.
XmSong instrument_after_note_off() {
    XmSong s = song(1);
    s.instruments.push_back(enveloped(true, 0x800));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 4, 0, n("==="));
    put(s, 10, 0, 0, 3);
    put(s, 16, 0, n("E-4"), 1, v(30));
    put(s, 20, 0, n("==="));
    put(s, 24, 0, 0, 1);
    return s;
}

// A note with an instrument number that does not exist: FT2 stops the
// channel (it plays nothing) until a valid instrument comes; a later note
// without an instrument uses that empty instrument and stays silent. Such a
// number alone strikes nothing: the note plays on, its volume reset to its
// sample's default.
XmSong invalid_instrument() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1);
    put(s, 4, 0, n("E-4"), 7);
    put(s, 8, 0, n("G-4"));
    put(s, 12, 0, n("C-4"), 1, v(30));
    put(s, 16, 0, 0, 7);
    put(s, 20, 0, n("E-4"));
    put(s, 24, 0, n("G-4"), 2);
    return s;
}

// The defaults after an invalid instrument: a valid instrument number
// alone, then notes without one. The channel plays the valid instrument's
// notes again, at the volume the channel was left with.
XmSong defaults_after_invalid_instrument() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 2, v(20));
    put(s, 4, 0, n("E-4"), 7);
    put(s, 8, 0, 0, 1);
    put(s, 10, 0, n("G-4"));
    put(s, 16, 0, n("C-4"), 7, v(50));
    put(s, 20, 0, n("E-4"));
    put(s, 24, 0, 0, 2);
    put(s, 26, 0, n("C-4"));
    return s;
}

// A keymap slot that points at a sample the instrument does not have:
// openmpt123 plays such notes with the instrument's first sample (at the
// volume the channel has: an instrument number gives that sample's
// defaults), and so does complete mode. FT2 keeps 16 sample slots per
// instrument, the missing ones empty, and may well play nothing there, as
// xmp does; openmpt123 is followed since nothing documents FT2's sound
// here.
XmSong empty_keymap_slot() {
    XmSong s = song(1);
    for (int k = 48; k < 96; k++) s.instruments[0].keymap[k] = 3;
    put(s, 0, 0, n("C-3"), 1);
    put(s, 4, 0, n("C-5"), 1);
    put(s, 8, 0, n("E-3"), 1, v(20));
    put(s, 12, 0, n("E-5"));
    put(s, 16, 0, n("G-3"));
    return s;
}

// An instrument number without a note while another instrument's sample
// plays: the sample does not change (no note), and the volume and panning
// reset to the defaults of the sample that plays, not the new
// instrument's. The next note plays the new one, at the volume it finds.
XmSong sample_change_without_note() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1, v(20));
    put(s, 4, 0, 0, 2);
    put(s, 8, 0, n("E-4"));
    put(s, 12, 0, 0, 1);
    put(s, 16, 0, n("G-4"), 0, 0, TONE, 0x08);
    return s;
}

// Notes whose relative note takes them past the top (B-9) or under the
// bottom (C-0) of the range are no notes: the note before plays on, and
// the instrument number beside them acts as one alone (the playing
// sample's volume and panning). A cell's note above B-7 (108 and 120
// here) is no note either.
XmSong note_out_of_range() {
    XmSong s = song(2);
    s.instruments[1].samples[0].relative_note = 36;
    XmInstrument low = looped(saw());
    low.samples[0].relative_note = -24;
    s.instruments.push_back(low);
    put(s, 0, 0, n("C-4"), 1);
    put(s, 4, 0, n("B-7"), 2);
    put(s, 6, 0, n("B-8"), 2);
    put(s, 8, 0, n("C-4"), 1);
    put(s, 12, 0, n("C-1"), 3);
    put(s, 16, 0, n("C-4"), 3);
    put(s, 20, 0, n("B-9"), 1);
    return s;
}

// ---- 7. Note delay -----------------------------------------------------

// EDx with a volume in the volume column: the volume is set when the
// delayed note strikes, not on tick 0.
XmSong note_delay_volume() {
    XmSong s = song(2);
    s.speed = 8;
    put(s, 0, 0, n("C-4"), 1);
    put(s, 4, 0, n("E-4"), 1, v(20), EXT, 0xD4);
    put(s, 8, 0, 0, 0, v(50), EXT, 0xD3);
    put(s, 12, 0, n("G-4"), 0, v(10), EXT, 0xD6);
    put(s, 16, 1, n("C-5"), 2, 0x6F, EXT, 0xD2);
    return s;
}

// EDx with envelopes: the envelope restarts when the delayed note strikes.
// A delayed note-off does not release the sustain: on tick x the tracker
// starts the envelopes over with the key held, whatever the cell holds.
XmSong note_delay_envelope() {
    XmSong s = song(1);
    s.instruments.push_back(enveloped(true, 0x200));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 6, 0, n("E-4"), 3, 0, EXT, 0xD3);
    put(s, 12, 0, n("==="), 0, 0, EXT, 0xD4);
    put(s, 20, 0, n("G-4"), 3, 0, EXT, 0xD2);
    put(s, 24, 0, 0, 3, 0, EXT, 0xD3);
    return s;
}

// EDx with an instrument whose envelope is switched off, and a delayed
// note-off while the envelope holds at its sustain point (the envelope
// starts over on tick x, the key held: no release, no fadeout), then a
// delayed note-off on an instrument without an envelope (it cuts the note
// on tick x).
XmSong note_delay_envelope_states() {
    XmSong s = song(2);
    s.speed = 8;
    XmInstrument off = enveloped(true, 0x200);
    off.volume.flags = 0;
    s.instruments.push_back(enveloped(true, 0x400));
    s.instruments.push_back(off);
    put(s, 0, 0, n("C-4"), 4, 0, EXT, 0xD3);
    put(s, 4, 0, n("E-4"), 3, 0, EXT, 0xD5);
    put(s, 10, 0, n("==="), 0, 0, EXT, 0xD3);
    put(s, 16, 0, n("G-4"), 1, v(40));
    put(s, 20, 0, n("==="), 0, 0, EXT, 0xD4);
    put(s, 24, 0, n("C-4"), 4);
    put(s, 28, 0, n("==="), 0, 0, EXT, 0xD2);
    return s;
}

// ED0 strikes its note on tick 0, as without a delay; a delay as long as
// the row (or longer) never strikes its note: the note before plays on; a
// delayed note without an instrument keeps the channel's volume.
XmSong note_delay_limits() {
    XmSong s = song(1);
    s.instruments.push_back(enveloped(true, 0x100));
    put(s, 0, 0, n("C-4"), 1, v(40), EXT, 0xD0);
    put(s, 4, 0, n("E-4"), 2, 0, EXT, 0xD6);
    put(s, 8, 0, n("G-4"), 1, 0, EXT, 0xDF);
    put(s, 12, 0, n("E-4"), 0, 0, EXT, 0xD2);
    put(s, 16, 0, n("C-4"), 3, v(30), EXT, 0xD1);
    put(s, 20, 0, n("G-4"), 0, 0, EXT, 0xD3);
    return s;
}

// EDx without a note on its row retriggers nothing in FT2 (there is no note
// to delay); with an instrument alone it restores the default volume on
// tick x.
XmSong note_delay_note_memory() {
    XmSong s = song(1);
    s.speed = 8;
    put(s, 0, 0, n("C-4"), 1, v(20));
    fx(s, 4, 0, EXT, 0xD3);
    put(s, 8, 0, 0, 1, 0, EXT, 0xD4);
    put(s, 12, 0, n("E-4"), 2, v(16));
    put(s, 16, 0, 0, 2, 0, EXT, 0xD2);
    return s;
}

// ---- 8. Sample offset --------------------------------------------------

// A one-shot sample whose halves differ in pitch and loudness, so an offset
// is heard.
XmInstrument offset_instrument() {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 8192; i++) {
        int32_t period = i < 4096 ? 32 : 16;
        int32_t amplitude = 100 - i / 128;
        frames.push_back(-amplitude + 2 * amplitude * (i % period) / period);
    }
    return xm_simple_instrument(frames);
}

// 9xx starts the note at xx*256 frames; 900 uses the last offset; the
// offset is kept across notes until another 9xx.
XmSong offset_memory() {
    XmSong s = song(1);
    s.instruments.push_back(offset_instrument());
    put(s, 0, 0, n("C-4"), 3);
    put(s, 6, 0, n("C-4"), 3, 0, OFFSET, 0x12);
    put(s, 12, 0, n("C-4"), 3, 0, OFFSET, 0x00);
    put(s, 18, 0, n("E-4"), 3, 0, OFFSET, 0x00);
    put(s, 24, 0, n("C-4"), 3, 0, OFFSET, 0x08);
    return s;
}

// An offset past the end of the sample: FT2 stops the note (nothing plays)
// for a one-shot sample and for a looped one alike.
XmSong offset_past_end() {
    XmSong s = song(1);
    s.instruments.push_back(offset_instrument());
    put(s, 0, 0, n("C-4"), 3);
    put(s, 4, 0, n("C-4"), 3, 0, OFFSET, 0x40);
    put(s, 8, 0, n("E-4"), 1);
    put(s, 12, 0, n("E-4"), 1, 0, OFFSET, 0x01);
    put(s, 16, 0, n("C-4"), 3, 0, OFFSET, 0x1F);
    put(s, 24, 0, n("C-4"), 3, 0, OFFSET, 0x20);
    return s;
}

// 9xx on a row without a note changes nothing now but sets the offset
// memory all the same: the next 900 starts its note there. A note-off
// with 9xx beside it is no note to start.
XmSong offset_without_note() {
    XmSong s = song(1);
    s.instruments.push_back(offset_instrument());
    put(s, 0, 0, n("C-4"), 3);
    fx(s, 4, 0, OFFSET, 0x14);
    put(s, 8, 0, n("C-4"), 3, 0, OFFSET, 0x00);
    put(s, 14, 0, n("==="), 0, 0, OFFSET, 0x04);
    put(s, 16, 0, n("E-4"), 3, 0, OFFSET, 0x00);
    put(s, 24, 0, n("C-4"), 3, 0x1F, OFFSET, 0x10);
    return s;
}

// A note with tone portamento (3xx or the volume column's Fx) does not
// restart the sample, so a 9xx beside it changes nothing.
XmSong offset_with_portamento() {
    XmSong s = song(1);
    s.instruments.push_back(offset_instrument());
    put(s, 0, 0, n("C-4"), 3);
    put(s, 4, 0, n("E-4"), 3, 0xF8, OFFSET, 0x10);
    put(s, 12, 0, n("C-4"), 3, 0, OFFSET, 0x08);
    put(s, 16, 0, n("G-4"), 0, 0, TONE, 0x10);
    fx(s, 17, 0, OFFSET, 0x18);
    return s;
}

// ---- 9. Arpeggio -------------------------------------------------------

// 0xy near the top of the note range: the chord's notes come from the
// period table, which reaches one note past B-9; a chord note above it
// plays that C-10 (the notes here are an octave higher than written: the
// sample's relative note is 12).
XmSong arpeggio_top() {
    XmSong s = song(1);
    s.instruments[0].samples[0].relative_note = 12;
    put(s, 0, 0, n("A-7"), 1, 0, ARP, 0x37);
    for (int r = 1; r < 8; r++) fx(s, r, 0, ARP, 0x37);
    put(s, 8, 0, n("G-8"), 1, 0, ARP, 0xCF);
    for (int r = 9; r < 16; r++) fx(s, r, 0, ARP, 0xCF);
    put(s, 16, 0, n("C-4"), 1, 0, ARP, 0x47);
    put(s, 24, 0, n("G#6"), 1, 0, ARP, 0x37);
    for (int r = 25; r < 30; r++) fx(s, r, 0, ARP, 0x37);
    return s;
}

// Arpeggio after a portamento: it works from the slid period, and the
// portamento's period stays when the arpeggio ends.
XmSong arpeggio_with_slides() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1, 0, PORTA_UP, 0x08);
    for (int r = 1; r < 4; r++) fx(s, r, 0, PORTA_UP, 0x08);
    for (int r = 4; r < 10; r++) fx(s, r, 0, ARP, 0x47);
    for (int r = 12; r < 14; r++) fx(s, r, 0, PORTA_DOWN, 0x10);
    for (int r = 14; r < 20; r++) fx(s, r, 0, ARP, 0x0C);
    return s;
}

// The arpeggio's tick order: tick 0 the note, then x, then y, repeating, but
// FT2 counts from the speed downwards, so at speeds not a multiple of 3 the
// order within the row differs from plain tick mod 3.
XmSong arpeggio_speeds() {
    XmSong s = song(1);
    const uint8_t speeds[] = {1, 2, 4, 5, 7, 8, 16, 3};
    for (int i = 0; i < 8; i++) {
        int r = i * 4;
        put(s, r, 0, n("C-4"), 1, 0, SPEED, speeds[i]);
        for (int k = 1; k < 4; k++) fx(s, r + k, 0, ARP, 0x47);
    }
    return s;
}

// ---- MadTracker 2 --------------------------------------------------------
// Songs saved as MadTracker 2 saves them (its name, zero-padded): players
// that read the tracker's name play them by its rules.

void saved_by_madtracker(std::vector<uint8_t>& bytes) {
    static const char NAME[20] = "MadTracker 2.0";
    memcpy(bytes.data() + 38, NAME, 20);
}

// MadTracker's arpeggio counts the row's ticks up from 0: x, y, the note,
// ... from tick 1, at every speed.
XmSong madtracker_arpeggio_speeds() { return arpeggio_speeds(); }

// MadTracker's chord stands on the note struck: after 1xx and 2xx the x and
// y ticks play the note struck x and y semitones up, its own ticks the slid
// pitch, which stays when the arpeggio ends.
XmSong madtracker_arpeggio_slides() { return arpeggio_with_slides(); }

// A chord note past C-10 plays at its own pitch, not at C-10 (the notes are
// an octave higher than written: the sample's relative note is 12).
XmSong madtracker_arpeggio_past_top() {
    XmSong s = song(1);
    s.instruments[0].samples[0].relative_note = 12;
    put(s, 0, 0, n("G#6"), 1, 0, ARP, 0x37);
    for (int r = 1; r < 8; r++) fx(s, r, 0, ARP, 0x37);
    put(s, 8, 0, n("A-6"), 1, 0, ARP, 0x5C);
    for (int r = 9; r < 16; r++) fx(s, r, 0, ARP, 0x5C);
    put(s, 16, 0, n("C-4"), 1, 0, ARP, 0x47);
    return s;
}

// ---- 10. Tone portamento -----------------------------------------------

// 3xx's speed is kept apart from 1xx and 2xx; 300 and the volume column's
// F0 use the last tone portamento speed (the two columns share it).
XmSong porta_memory() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1);
    put(s, 2, 0, n("G-4"), 0, 0, TONE, 0x06);
    for (int r = 3; r < 6; r++) fx(s, r, 0, TONE, 0x00);
    fx(s, 6, 0, PORTA_UP, 0x20);
    put(s, 8, 0, n("C-4"), 0, 0, TONE, 0x00);
    for (int r = 9; r < 12; r++) fx(s, r, 0, TONE, 0x00);
    put(s, 16, 0, n("G-4"), 0, 0xF4);
    put(s, 20, 0, n("C-4"), 0, 0xF0);
    put(s, 24, 0, n("E-4"), 0, 0, TONE, 0x00);
    return s;
}

// The volume column's Fx and the effect column's 3xx on one row: both slide
// (twice per tick), toward the one target, at the volume column's speed
// (F2: 32, not 3xx's 4). With F0 beside 3xx the slide is once a tick, at
// the remembered speed: 3xx's own speed is never taken beside Fx.
XmSong porta_both_columns() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1);
    put(s, 4, 0, n("C-5"), 0, 0xF2, TONE, 0x04);
    for (int r = 5; r < 10; r++) put(s, r, 0, 0, 0, 0xF0, TONE, 0x00);
    put(s, 16, 0, n("C-4"), 0, 0xF3, TONE_VOL, 0x01);
    put(s, 20, 0, n("C-5"), 0, 0xF0, TONE, 0x05);
    for (int r = 21; r < 26; r++) fx(s, r, 0, TONE, 0x00);
    return s;
}

// Tone portamento toward a note-off or toward a note whose instrument maps
// nowhere: the target stays the last valid one.
XmSong porta_invalid_target() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1);
    put(s, 2, 0, n("G-4"), 0, 0, TONE, 0x04);
    for (int r = 3; r < 6; r++) fx(s, r, 0, TONE, 0x00);
    put(s, 8, 0, n("C-3"), 0, 0, TONE, 0x00);
    put(s, 10, 0, n("B-9"), 1, 0, TONE, 0x00);
    for (int r = 11; r < 16; r++) fx(s, r, 0, TONE, 0x00);
    return s;
}

// The direction of a tone portamento is taken when its target is set: a
// new note with 3xx resets it; reaching the target ends the slide.
XmSong porta_direction() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1);
    put(s, 2, 0, n("C-5"), 0, 0, TONE, 0x08);
    fx(s, 3, 0, TONE, 0x00);
    put(s, 4, 0, n("G-3"), 0, 0, TONE, 0x00);
    for (int r = 5; r < 10; r++) fx(s, r, 0, TONE, 0x00);
    put(s, 12, 0, n("E-4"), 1);
    fx(s, 13, 0, PORTA_DOWN, 0x30);
    put(s, 14, 0, n("E-4"), 0, 0, TONE, 0x20);
    for (int r = 15; r < 18; r++) fx(s, r, 0, TONE, 0x00);
    return s;
}

// A tone portamento just after the note stopped (note-off without envelope,
// or volume 0 by ECx): FT2 slides the silent channel; nothing is struck.
XmSong porta_after_stop() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0xC3);
    put(s, 2, 0, n("G-4"), 0, 0, TONE, 0x10);
    put(s, 8, 0, n("E-4"), 1);
    put(s, 10, 0, n("==="));
    put(s, 11, 0, n("C-5"), 0, 0, TONE, 0x10);
    put(s, 16, 0, n("C-4"), 1);
    fx(s, 18, 0, VOLUME, 0x00);
    put(s, 19, 0, n("G-4"), 0, 0, TONE, 0x10);
    fx(s, 22, 0, VOLUME, 0x30);
    return s;
}

// ---- 11. Envelopes -----------------------------------------------------

// Lxx sets the volume envelope's position; past the last point the
// envelope holds the last point's value; inside a loop it plays on from
// there.
XmSong envelope_set_position() {
    XmSong s = song(2);
    XmInstrument looping = enveloped(false, 0);
    looping.volume.flags = 1 | 4;
    looping.volume.loop_start = 1;
    looping.volume.loop_end = 2;
    s.instruments.push_back(enveloped(true, 0x100));
    s.instruments.push_back(looping);
    put(s, 0, 0, n("C-4"), 3);
    fx(s, 4, 0, ENV_POS, 0x30);
    fx(s, 8, 0, ENV_POS, 0xC8);
    put(s, 12, 0, n("==="));
    put(s, 16, 1, n("G-4"), 4);
    fx(s, 20, 1, ENV_POS, 0x45);
    fx(s, 26, 1, ENV_POS, 0x04);
    return s;
}

// Lxx moves the panning envelope too, but only when the volume envelope's
// sustain is on (a quirk of FT2's that openmpt123 keeps): instrument 3
// (sustain on) and instrument 4 (sustain off), both with a panning
// envelope from left to right over 64 ticks. (What still differs from
// openmpt123 here is how far each side sounds at a panning near the edge:
// the panning law, not the envelope's position.)
XmSong envelope_position_panning() {
    XmSong s = song(1);
    XmInstrument with_sustain = enveloped(true, 0);
    with_sustain.panning.points = {{0, 0}, {64, 64}};
    with_sustain.panning.flags = 1;
    XmInstrument without = with_sustain;
    without.volume.flags = 1;
    s.instruments.push_back(with_sustain);
    s.instruments.push_back(without);
    put(s, 0, 0, n("C-4"), 3);
    fx(s, 2, 0, ENV_POS, 0x38);
    put(s, 12, 0, n("C-4"), 4);
    fx(s, 14, 0, ENV_POS, 0x38);
    return s;
}

// The envelopes restart with an instrument number (with or without a note)
// but not with a tone portamento note that has no instrument.
XmSong envelope_restart() {
    XmSong s = song(1);
    s.instruments.push_back(enveloped(false, 0));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 6, 0, n("E-4"), 0, 0, TONE, 0x10);
    put(s, 10, 0, n("C-4"), 3, 0, TONE, 0x10);
    put(s, 16, 0, 0, 3);
    put(s, 22, 0, n("G-4"), 3);
    return s;
}

// A tone portamento with an instrument number after a note-off: the
// instrument holds the key again and restarts the envelopes and the
// fadeout, so the released note comes back while it slides; a tone
// portamento without one slides the released note on as it fades.
XmSong envelope_restart_after_note_off() {
    XmSong s = song(1);
    s.instruments.push_back(enveloped(true, 0x300));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 4, 0, n("==="));
    put(s, 6, 0, n("G-4"), 3, 0, TONE, 0x08);
    put(s, 14, 0, n("==="));
    put(s, 16, 0, n("C-4"), 0, 0, TONE, 0x08);
    put(s, 24, 0, n("E-4"), 3);
    return s;
}

// Envelope points stored but the envelope switched off: the volume is the
// note's own; a panning envelope likewise.
XmSong envelope_flags_off() {
    XmSong s = song(1);
    XmInstrument off = enveloped(true, 0x200);
    off.volume.flags = 0;
    off.panning.points = {{0, 0}, {20, 64}};
    off.panning.flags = 0;
    s.instruments.push_back(off);
    put(s, 0, 0, n("C-4"), 3);
    put(s, 8, 0, n("==="));
    put(s, 12, 0, n("E-4"), 3);
    put(s, 20, 0, n("G-4"), 3);
    return s;
}

// Loop end and sustain point on one point: the envelope holds there while
// the key is down; after the note-off the loop plays.
XmSong envelope_loop_sustain_same() {
    XmSong s = song(1);
    XmInstrument both = enveloped(true, 0x80);
    both.volume.flags = 1 | 2 | 4;
    both.volume.sustain = 2;
    both.volume.loop_start = 1;
    both.volume.loop_end = 2;
    s.instruments.push_back(both);
    put(s, 0, 0, n("C-4"), 3);
    put(s, 10, 0, n("==="));
    put(s, 20, 0, n("E-4"), 3);
    return s;
}

// ---- 12. Pitch limits --------------------------------------------------

// Finetune counts in steps of 1/16 of a semitone in both tables: FT2's
// period tables hold 16 finetunes a semitone, so the sample's finetune is
// rounded down to a multiple of 8 (37 plays as 32, -93 as -96).
XmSong finetune_precision() {
    XmSong s = song(2, 2, 16);
    s.instruments[0].samples[0].finetune = 37;
    s.instruments[1].samples[0].finetune = -93;
    put(s, 0, 0, n("C-4"), 1);
    put(s, 0, 1, n("C-4"), 2);
    put(s, 8, 0, n("E-5"), 1);
    put(s, 8, 1, n("A-3"), 2);
    put(s, 0, 0, n("C-4"), 1, 0, 0, 0, 1);
    put(s, 8, 1, n("A-3"), 2, 0, 0, 0, 1);
    return s;
}
XmSong finetune_amiga() {
    XmSong s = finetune_precision();
    s.flags = 0;
    return s;
}

// Portamento up and down far past the ends of the period range. Up, the
// linear table stops at period 1, while an Amiga period slid to 0 or below
// stops the note (silent until the next one). Down, the period runs on,
// wrapping round in 16 bits; in the linear table the frequency's octave
// shift wraps modulo 32, so the pitch sinks to nothing and comes back from
// the top every 24576 periods.
XmSong period_limits() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-7"), 1);
    for (int r = 0; r < 14; r++) fx(s, r, 0, PORTA_UP, 0xFF);
    put(s, 16, 0, n("C-2"), 1);
    for (int r = 16; r < 30; r++) fx(s, r, 0, PORTA_DOWN, 0xFF);
    put(s, 0, 1, n("C-1"), 2);
    for (int r = 0; r < 30; r++) fx(s, r, 1, EXT, 0x2F);
    return s;
}
XmSong period_limits_amiga() {
    XmSong s = period_limits();
    s.flags = 0;
    return s;
}

// The lowest notes (C-0 with relative notes below it) and the highest (B-9):
// each plays at its own pitch where it is inside the range.
XmSong lowest_note() {
    XmSong s = song(1);
    s.instruments[0].samples[0].relative_note = 36;
    put(s, 0, 0, n("C-0"), 1);
    put(s, 4, 0, n("C#0"), 1);
    put(s, 8, 0, n("G-0"), 1);
    put(s, 12, 0, n("B-5"), 1);
    put(s, 16, 0, n("C-6"), 2);
    put(s, 20, 0, n("B-9"), 2);
    put(s, 24, 0, n("C-0"), 2);
    return s;
}

// High notes on the Amiga table: FT2's Amiga periods are one octave's (the
// Amiga's own periods, 856 for C, times 32) shifted right by the octave with
// the fraction dropped, so high notes sit a little off the exact halving
// (A-8 plays period 63, not 63.6). The sample is an octave up (relative
// note 12) and a long saw, so the pitches stay clear.
XmSong amiga_high_notes() {
    XmSong s = song(1);
    s.flags = 0;
    s.instruments[0] = looped(saw(256));
    s.instruments[0].samples[0].relative_note = 12;
    const char* notes[] = {"A#6", "B-6", "C-7", "C#7", "A-7", "B-7", "G#7", "F-7"};
    for (int i = 0; i < 8; i++) put(s, i * 4, 0, n(notes[i]), 1);
    return s;
}

// ---- 13. Vibrato and tremolo -------------------------------------------

// Waveforms 0 to 2 of E4x and E7x, each from a new note over 8 rows, then
// 4 to 6 (the same waves, not restarted by a note): the waveform set on a
// row of its own, a note with the wave on the next row and another one four
// rows on, which goes on from the position reached. Waveform 3 is not here:
// FT2 has no random wave and plays it as the square, while openmpt123 plays
// a random wave of its own for it in every XM file (the files saved by
// ModPlug Tracker and OpenMPT, whose wave it is, test it in 17).
XmSong waveforms(uint8_t effect, uint8_t param) {
    XmSong s = song(1, 1, 56);
    uint8_t waveform = effect == VIBRATO ? 0x40 : 0x70;
    for (int w = 0; w < 3; w++) {
        int r = w * 8;
        put(s, r, 0, n("C-4"), 1, 0, EXT, static_cast<uint8_t>(waveform + w));
        for (int k = 1; k < 8; k++) fx(s, r + k, 0, effect, param);
    }
    for (int w = 4; w < 7; w++) {
        int r = 24 + (w - 4) * 8;
        fx(s, r, 0, EXT, static_cast<uint8_t>(waveform + w));
        put(s, r + 1, 0, n("C-4"), 1, 0, effect, param);
        for (int k = 2; k < 8; k++) fx(s, r + k, 0, effect, 0x00);
        put(s, r + 4, 0, n("E-4"), 1, 0, effect, 0x00);
    }
    return s;
}

// 4xy with waveforms 0 sine, 1 ramp down (the pitch falls from the note
// through each cycle, jumping up at its middle), 2 square. A row that goes
// on with the vibrato plays, on its first tick, the wave at the position
// reached, without moving on.
XmSong vibrato_waveforms() { return waveforms(VIBRATO, 0x48); }

// 7xy with the same waveforms on the volume; FT2's ramp for the tremolo
// mirrors by the vibrato's position (a known quirk: with no vibrato the
// volume rises through the first half-cycle and falls through the second).
XmSong tremolo_waveforms() { return waveforms(TREMOLO, 0x4C); }

// The instrument's vibrato with each of its four waves (instruments 3 to
// 6: 0 sine, 1 square, 2 ramp up, 3 ramp down), depth 12 at rate 8, the
// last two with a sweep of 32 ticks that brings the depth in from 0.
XmSong auto_vibrato_waveforms() {
    XmSong s = song(1, 1, 32);
    for (uint8_t type = 0; type < 4; type++) {
        XmInstrument vibrating = looped(saw());
        vibrating.vibrato_type = type;
        vibrating.vibrato_depth = 12;
        vibrating.vibrato_rate = 8;
        vibrating.vibrato_sweep = type < 2 ? 0 : 32;
        s.instruments.push_back(vibrating);
        put(s, type * 8, 0, n("C-4"), static_cast<uint8_t>(3 + type));
    }
    return s;
}

// The tremolo's ramp (E71) while a vibrato runs on the same channel: FT2
// mirrors the tremolo's ramp by the vibrato's position, not its own, so the
// volume's ramp turns over with the vibrato's half-cycles (the vibrato
// here at its own speed; from row 16 it stops and the ramp keeps to one
// side).
XmSong tremolo_ramp_with_vibrato() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1, v(32), EXT, 0x71);
    for (int r = 1; r < 16; r++) put(s, r, 0, 0, 0, r == 1 ? 0xA5 : 0xB2, TREMOLO, r == 1 ? 0x3C : 0x00);
    for (int r = 16; r < 24; r++) fx(s, r, 0, TREMOLO, 0x00);
    return s;
}

// Vibrato and tremolo (square waves, E42 and E72) on rows with a new note:
// the note restarts the wave, and its first tick already plays the wave at
// position 0 (the square's full depth), not the note's own pitch or volume.
XmSong waves_on_new_notes() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0x42);
    fx(s, 1, 0, VIBRATO, 0x48);
    for (int r = 2; r < 16; r += 2) {
        put(s, r, 0, n(r % 4 ? "E-4" : "C-4"), 1, 0, VIBRATO, 0x00);
        fx(s, r + 1, 0, VIBRATO, 0x00);
    }
    put(s, 16, 0, n("C-4"), 1, 0, EXT, 0x72);
    fx(s, 17, 0, TREMOLO, 0x4C);
    for (int r = 18; r < 32; r += 2) {
        put(s, r, 0, n(r % 4 ? "E-4" : "C-4"), 1, v(32), TREMOLO, 0x00);
        fx(s, r + 1, 0, TREMOLO, 0x00);
    }
    return s;
}

// The volume column's vibrato (Sx speed, Vx depth) and 4xy on one channel
// share one speed, depth and position.
XmSong volume_column_vibrato() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1, 0xA6, VIBRATO, 0x00);
    for (int r = 1; r < 8; r++) put(s, r, 0, 0, 0, 0xB8);
    for (int r = 8; r < 12; r++) fx(s, r, 0, VIBRATO, 0x00);
    for (int r = 12; r < 16; r++) put(s, r, 0, 0, 0, 0xB4, VIBRATO, 0x30);
    for (int r = 16; r < 20; r++) put(s, r, 0, 0, 0, 0xB0, VIB_VOL, 0x01);
    return s;
}

// Tremolo and vibrato running at once on one channel, and tremolo with a
// volume slide: each keeps its own position. The slide stops above 0:
// openmpt123 plays a tremolo on a channel at volume 0 as silence in every
// file, where FT2 plays its upper half-wave (the files of the trackers
// whose rule that is test it in 17).
XmSong tremolo_and_vibrato() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1, 0xB8, TREMOLO, 0x6A);
    for (int r = 1; r < 12; r++) put(s, r, 0, 0, 0, 0xA4, TREMOLO, 0x00);
    put(s, 12, 0, n("E-4"), 1, 0, TREMOLO, 0x48);
    for (int r = 13; r < 19; r++) put(s, r, 0, 0, 0, 0x62, TREMOLO, 0x00);
    fx(s, 19, 0, TREMOLO, 0x00);
    return s;
}

// ---- 14. Retrigger -----------------------------------------------------

// Rxy on a row with a note and an instrument: the note is struck on tick 0
// and again every y ticks counted from tick 0 (tick y - 1 is the first
// retrigger); Rxy without a note restarts the playing sample the same way,
// its counter running on across rows.
XmSong retrig_tick0() {
    XmSong s = song(1);
    s.instruments.push_back(offset_instrument());
    put(s, 0, 0, n("C-4"), 3, 0, RETRIG, 0x04);
    fx(s, 1, 0, RETRIG, 0x04);
    fx(s, 4, 0, RETRIG, 0x05);
    fx(s, 5, 0, RETRIG, 0x05);
    put(s, 8, 0, n("E-4"), 3, 0, RETRIG, 0x02);
    return s;
}

// Rxy's volume changes: x picks -1, -2, -4, -8, -16, *2/3, /2, none, +1, +2,
// +4, +8, +16, *3/2, *2; each retrigger applies it. On a row whose volume
// column sets the volume, each retrigger sets that volume again instead
// (so the first row of each kind stays level), and its tick 0 is not
// counted.
XmSong retrig_volume() {
    XmSong s = song(1);
    const uint8_t kinds[] = {0x1, 0x5, 0x6, 0x7, 0x9, 0xD, 0xE, 0xF};
    for (int i = 0; i < 8; i++) {
        int r = i * 4;
        put(s, r, 0, n("C-4"), 1, v(i < 4 ? 60 : 8), RETRIG, static_cast<uint8_t>(kinds[i] << 4 | 2));
        for (int k = 1; k < 4; k++) fx(s, r + k, 0, RETRIG, static_cast<uint8_t>(kinds[i] << 4 | 2));
    }
    return s;
}

// R's count: it runs on through notes without an instrument and through
// rows without R; an instrument on an R row starts it afresh; tick 0 counts
// except on a row with a key-off or a volume set in the volume column.
// Each block strikes a note and leaves two rows for the count to show.
XmSong retrig_count() {
    XmSong s = song(1);
    put(s, 0, 0, n("C-4"), 1, v(60));
    put(s, 2, 0, n("==="), 0, 0, RETRIG, 0x13);
    fx(s, 3, 0, RETRIG, 0x13);
    put(s, 6, 0, n("C-4"), 1, v(60));
    put(s, 8, 0, 0, 1, 0, RETRIG, 0x13);
    fx(s, 9, 0, RETRIG, 0x13);
    put(s, 12, 0, n("C-4"), 0, 0, RETRIG, 0x13);
    fx(s, 13, 0, RETRIG, 0x13);
    put(s, 16, 0, n("C-4"), 1, v(60));
    put(s, 18, 0, 0, 0, v(50), RETRIG, 0x13);
    fx(s, 19, 0, RETRIG, 0x13);
    put(s, 22, 0, n("C-4"), 1, v(60));
    put(s, 24, 0, 0, 0, 0x82, RETRIG, 0x13);
    fx(s, 25, 0, RETRIG, 0x13);
    return s;
}

// A retrigger after a note-off: the release (and the fadeout) carry on. R
// restarts the sample but not the envelope or the fadeout; E9x restarts the
// volume envelope too, which, the key released, runs on through its sustain.
XmSong retrig_fadeout() {
    XmSong s = song(1);
    s.instruments.push_back(enveloped(true, 0x300));
    put(s, 0, 0, n("C-4"), 3);
    put(s, 4, 0, n("==="));
    for (int r = 4; r < 12; r++) fx(s, r, 0, RETRIG, 0x03);
    put(s, 16, 0, n("E-4"), 3);
    put(s, 18, 0, n("==="), 0, 0, EXT, 0x92);
    fx(s, 19, 0, EXT, 0x92);
    return s;
}

// ---- 15. Panning -------------------------------------------------------

// Pxy slides the panning (x right, y left) on every tick but the first;
// P00 uses the last parameter.
XmSong panning_slide() {
    XmSong s = song(2);
    put(s, 0, 0, n("C-4"), 1, 0, PAN, 0x80);
    fx(s, 2, 0, PAN_SLIDE, 0x40);
    for (int r = 3; r < 8; r++) fx(s, r, 0, PAN_SLIDE, 0x00);
    fx(s, 8, 0, PAN_SLIDE, 0x08);
    for (int r = 9; r < 20; r++) fx(s, r, 0, PAN_SLIDE, 0x00);
    put(s, 20, 1, n("G-4"), 2, 0xC4);
    for (int r = 21; r < 28; r++) put(s, r, 1, 0, 0, 0xE2);
    return s;
}

// The panning envelope with a sustain point (held while the key is down)
// and after the release; the final panning is the envelope's offset scaled
// by the distance of the channel's panning to the nearer side (the channel
// here at 0x30, so the two readings of that distance differ). FT2's
// envelope clock runs on while the sustain holds, and its walk moves on only
// when the clock equals the next point: the note-off on row 10, long after
// the hold began, leaves the panning at the sustain for good; the one on row
// 27, before the sustain, releases it. (FT2 and ours split the volume by
// the square-root panning law; openmpt123 here by a linear one, so the
// right side stays a little below a full match.)
XmSong panning_envelope() {
    XmSong s = song(1);
    XmInstrument panned = looped(saw());
    panned.samples[0].panning = 0x30;
    panned.panning.points = {{0, 32}, {10, 64}, {20, 0}, {40, 48}};
    panned.panning.sustain = 1;
    panned.panning.flags = 1 | 2;
    panned.volume.points = {{0, 64}, {100, 64}};
    panned.volume.flags = 1;
    panned.fadeout = 0x80;
    s.instruments.push_back(panned);
    put(s, 0, 0, n("C-4"), 3);
    put(s, 10, 0, n("==="));
    put(s, 20, 0, n("E-4"), 3, 0, PAN, 0xE0);
    put(s, 26, 0, n("C-4"), 3);
    put(s, 27, 0, n("==="));
    return s;
}

// ---- 16. Ping-pong loops -----------------------------------------------

// A ping-pong loop played at a pitch that does not divide the loop: the
// position turns at the loop's ends keeping its fraction, so the pitch
// stays even over many turns.
XmSong pingpong() {
    XmSong s = song(2);
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 64; i++) frames.push_back(i < 16 ? 0 : -90 + 180 * (i - 16) / 48);
    XmInstrument ping = xm_simple_instrument(frames, 2, 16, 48);
    ping.samples[0].finetune = 51;
    s.instruments.push_back(ping);
    put(s, 0, 0, n("C-4"), 3);
    put(s, 0, 1, n("A#5"), 3, v(30));
    put(s, 16, 0, n("G#6"), 3);
    put(s, 16, 1, n("D-3"), 3, v(30));
    return s;
}

// ---- 17. Songs saved by ModPlug Tracker 1.x ---------------------------

// ModPlug Tracker 1.x saves as "FastTracker v2.00" with its title padded with
// zeros (FastTracker 2 pads it with spaces), and players play such a file
// by ModPlug's rules.
void saved_by_modplug(std::vector<uint8_t>& bytes) {
    static const char title[] = "modplug rule";
    memset(bytes.data() + 17, 0, 20);
    memcpy(bytes.data() + 17, title, sizeof title - 1);
}

// Kxx in a song saved by ModPlug: the key is released on the row's first
// tick, whatever xx, and without a volume envelope the note sounds on
// (FastTracker 2 releases on tick xx, and without an envelope silences the
// note). With an envelope the release is the note-off note's.
XmSong modplug_key_off() {
    XmSong s = song(1);
    put(s, 8, 0, n("E-4"), 1);
    fx(s, 12, 0, KEY_OFF, 0x00);
    put(s, 16, 0, n("G-4"), 1);
    fx(s, 20, 0, KEY_OFF, 0x03);
    put(s, 24, 0, n("C-4"), 3);
    fx(s, 26, 0, KEY_OFF, 0x02);
    s.instruments.push_back(enveloped(true, 0x400));
    return s;
}

// A sample's finetune in a song saved by ModPlug plays as stored, in 128ths
// of a semitone (FastTracker 2 rounds it down to a multiple of 8: 37 plays
// as 32, -93 as -96), in both tables.
XmSong modplug_finetune() {
    XmSong s = finetune_precision();
    s.instruments[0].samples[0].finetune = 45;
    s.instruments[1].samples[0].finetune = -107;
    return s;
}
XmSong modplug_finetune_amiga() {
    XmSong s = modplug_finetune();
    s.flags = 0;
    return s;
}

// 0xy in a song saved by ModPlug: tick t of a row plays the note, x or y as
// t mod 3 is 0, 1 or 2, at every speed (FastTracker 2 counts the ticks down
// from the speed: at speed 5 ticks 1 and 2 play x then the note).
XmSong modplug_arpeggio() { return arpeggio_speeds(); }

// The waves where ModPlug Tracker and OpenMPT play otherwise than FT2.
// Waveform 3 (E43, E73; E47 not restarted by the note on row 28) is their
// random wave, the same values each time round (FT2 plays the square). The
// tremolo's ramp (E71, rows 16 and 40) goes down by its own position in
// ModPlug Tracker and in OpenMPT before 1.27.00.49: the volume falls
// through the cycle, whatever a vibrato does (from row 40 one runs from the
// volume column); OpenMPT from that version turns it over by the
// vibrato's position, as FT2 does. From row 48 a tremolo on a channel at
// volume 0 plays nothing in both (FT2 plays its upper half-wave).
XmSong tracker_waveforms() {
    XmSong s = song(1, 1, 56);
    put(s, 0, 0, n("C-4"), 1, 0, EXT, 0x43);
    for (int r = 1; r < 8; r++) fx(s, r, 0, VIBRATO, 0x4A);
    put(s, 8, 0, n("C-4"), 1, v(32), EXT, 0x73);
    for (int r = 9; r < 16; r++) fx(s, r, 0, TREMOLO, 0x4C);
    put(s, 16, 0, n("C-4"), 1, v(32), EXT, 0x71);
    for (int r = 17; r < 24; r++) fx(s, r, 0, TREMOLO, 0x3C);
    fx(s, 24, 0, EXT, 0x47);
    put(s, 25, 0, n("C-4"), 1, 0, VIBRATO, 0x68);
    for (int r = 26; r < 32; r++) fx(s, r, 0, VIBRATO, 0x00);
    put(s, 28, 0, n("E-4"), 1, 0, VIBRATO, 0x00);
    put(s, 32, 0, n("C-4"), 1, v(32), EXT, 0x71);
    for (int r = 33; r < 40; r++) fx(s, r, 0, TREMOLO, 0x5A);
    for (int r = 40; r < 48; r++) put(s, r, 0, 0, 0, r == 40 ? 0xA5 : 0xB2, TREMOLO, 0x00);
    put(s, 48, 0, n("C-4"), 1, v(0), TREMOLO, 0x48);
    for (int r = 49; r < 54; r++) fx(s, r, 0, TREMOLO, 0x00);
    put(s, 54, 0, 0, 0, v(8), TREMOLO, 0x00);
    fx(s, 55, 0, TREMOLO, 0x00);
    return s;
}

// Saved by OpenMPT, which names itself and its version in the tracker field.
void saved_by_openmpt(std::vector<uint8_t>& bytes) { memcpy(bytes.data() + 38, "OpenMPT 1.30        ", 20); }
void saved_by_openmpt_1_26(std::vector<uint8_t>& bytes) { memcpy(bytes.data() + 38, "OpenMPT 1.26        ", 20); }

// The mix OpenMPT stores in its song chunk ("STPM" after the samples):
// the mix levels, the sample pre-amp and the global volume the song starts
// at, by which it plays the song whatever its version. A saw on channel 1
// panned across (P: 00, 40, 80, C0, FF) against the square on channel 2 at
// its own panning (80), then at half volume, a voice on each of channels 3
// and 4 far left and far right, and from row 40 the global volume slid up
// (H) and set (G). Each file is saved as OpenMPT 1.17.02.48 saves: as
// "FastTracker v2.00" with its version in the chunk; one without mix levels
// plays as the file without the chunk, here FastTracker 2's.
XmSong openmpt_mix() {
    XmSong s = song(4, 1, 56);
    put(s, 0, 0, n("C-4"), 1, 0, PAN, 0x00);
    put(s, 0, 1, n("E-4"), 2);
    fx(s, 6, 0, PAN, 0x40);
    fx(s, 12, 0, PAN, 0x80);
    fx(s, 18, 0, PAN, 0xC0);
    fx(s, 24, 0, PAN, 0xFF);
    put(s, 28, 0, 0, 0, v(32));
    put(s, 28, 1, 0, 0, v(20));
    put(s, 32, 2, n("G-4"), 1, 0, PAN, 0x00);
    put(s, 32, 3, n("C-5"), 2, 0, PAN, 0xFF);
    for (int r = 40; r < 46; r++) fx(s, r, 0, GLOBAL_SLIDE, 0x20);
    fx(s, 48, 0, GLOBAL, 0x18);
    return s;
}

// One property of the song chunk: its code as OpenMPT writes it (reversed),
// four bytes of size and value.
void put_property(std::vector<uint8_t>& bytes, const char* code, uint32_t value) {
    bytes.insert(bytes.end(), code, code + 4);
    bytes.insert(bytes.end(), {4, 0});
    for (int i = 0; i < 4; i++) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Saved by OpenMPT 1.17.02.48 (or the version given) with those mix levels
// as it stores them (-1: none), that pre-amp and that global volume (0:
// none), and the flags of play behaviour given (none: none stored).
void saved_with_mix(std::vector<uint8_t>& bytes, int32_t mix_levels, uint32_t preamp, uint32_t global_volume,
                    uint32_t version = 0x01170248, const std::vector<uint8_t>& flags = {}) {
    const char stpm[] = "STPM";
    bytes.insert(bytes.end(), stpm, stpm + 4);
    put_property(bytes, "VWSL", version);
    if (mix_levels >= 0) put_property(bytes, ".MMP", static_cast<uint32_t>(mix_levels));
    if (preamp) put_property(bytes, ".APS", preamp);
    if (global_volume) put_property(bytes, ".VGD", global_volume);
    if (!flags.empty()) {
        const char code[] = ".FSM";
        bytes.insert(bytes.end(), code, code + 4);
        bytes.insert(bytes.end(), {static_cast<uint8_t>(flags.size()), 0});
        bytes.insert(bytes.end(), flags.begin(), flags.end());
    }
}
void saved_with_original_mix(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 0, 100, 0); }
void saved_with_soft_panning(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 3, 71, 0); }
void saved_with_linear_panning(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 4, 32, 0); }
void saved_with_root_panning(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 5, 96, 0); }
void saved_with_preamp_alone(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, -1, 64, 0); }
void saved_with_global_volume(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 3, 48, 128); }

// The rules OpenMPT plays a song by follow its flags of play behaviour:
// 1.17 reads none and plays ModPlug Tracker's rules (the modplug files'
// Kxx, finetune and arpeggio); from 1.18 the flags' first bit (compatible
// play) asks for FastTracker 2's, though before 1.23 a sample's finetune
// still plays as stored; from 1.26 the play behaviours are listed one by
// one after the first two bytes, and the first bit alone asks for nothing.
void saved_by_openmpt_1_17(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 3, 48, 0); }
void saved_compatible_1_19(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 5, 48, 0, 0x01190400, {1, 0}); }
void saved_incompatible_1_19(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 5, 48, 0, 0x01190400, {0, 0}); }
void saved_compatible_1_22(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 5, 48, 0, 0x01220700, {1, 0}); }
void saved_first_bit_1_26(std::vector<uint8_t>& bytes) { saved_with_mix(bytes, 5, 48, 0, 0x01261200, {1, 0}); }
void saved_behaviours_1_26(std::vector<uint8_t>& bytes) {
    saved_with_mix(bytes, 5, 48, 0, 0x01261200, {0x01, 0x07, 0x02, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0x1F});
}

// ---- 18. Volume ramps ---------------------------------------------------

// How the volume moves between two levels, at a slow tempo (tempo 32, one
// tick 3445 frames) so the way is heard. A sounding note slid to another
// sounding level moves over the whole tick, one straight line from tick to
// tick: A, the volume column's slides and fine slides, EAx, the tremolo,
// the panning slide, the envelope and the fadeout. Everything else takes a
// short ramp (0.36 ms rising, 0.95 ms falling), as FastTracker 2 steps it
// at once: a note's start, an instrument's volume, C, the volume column's
// set volume, 8xx, a move of the global volume (H) and a move to or from
// silence (a slide to 0, a note cut).
XmSong volume_ramps() {
    XmSong s = song(1, 1, 32);
    s.speed = 4;
    s.bpm = 32;
    s.instruments.push_back(enveloped());
    put(s, 0, 0, n("C-4"), 1, v(64));
    fx(s, 1, 0, VOL_SLIDE, 0x0F);
    fx(s, 2, 0, VOL_SLIDE, 0xF0);
    fx(s, 3, 0, VOLUME, 0x10);
    put(s, 4, 0, 0, 0, 0x7C);
    put(s, 5, 0, 0, 0, 0x6C);
    fx(s, 6, 0, VOLUME, 0x40);
    put(s, 7, 0, 0, 0, 0, TREMOLO, 0x6F);
    for (int r = 8; r < 11; r++) fx(s, r, 0, TREMOLO, 0x00);
    fx(s, 11, 0, VOLUME, 0x18);
    for (int r = 12; r < 15; r++) put(s, r, 0, 0, 0, 0x9C, EXT, 0xAC);
    fx(s, 15, 0, PAN_SLIDE, 0xF0);
    fx(s, 16, 0, PAN, 0x20);
    fx(s, 17, 0, GLOBAL_SLIDE, 0x0C);
    fx(s, 18, 0, GLOBAL, 0x40);
    put(s, 19, 0, n("C-4"), 3, 0, PAN, 0x80);
    put(s, 23, 0, NOTE_OFF, 0);
    put(s, 26, 0, n("E-4"), 1, v(40));
    fx(s, 27, 0, EXT, 0xC1);
    put(s, 28, 0, n("C-4"), 1, v(40), VOL_SLIDE, 0x0A);
    fx(s, 29, 0, VOL_SLIDE, 0x00);
    return s;
}

struct Rule {
    const char* name;
    const char* summary;
    XmSong (*build)();
    void (*patch)(std::vector<uint8_t>&);
};

const Rule RULES[] = {
    {"01-pattern-header-length-13", "a pattern header of 13 bytes is skipped by its length field",
     pattern_header_13, pattern_header_13_bytes},
    {"01-pattern-data-shorter-than-rows", "packed data ending before the declared rows: the rest is empty",
     pattern_data_short, pattern_data_short_bytes},
    {"01-pattern-packed-size-beyond-cells", "a packed size longer than the cells need",
     pattern_packed_size_beyond_cells, pattern_packed_size_beyond_cells_bytes},
    {"01-instrument-header-243-and-300", "instrument headers of 243 and 300 bytes", instrument_header_sizes,
     nullptr},
    {"01-instrument-header-short", "an instrument header of 81 bytes: the fields past it are zeros",
     instrument_header_short, instrument_header_short_bytes},
    {"01-instrument-header-29-no-samples", "an instrument of no samples stored as 29 bytes",
     instrument_header_29, nullptr},
    {"01-sample-header-size-field-0", "the sample header size field 0; headers of 40 bytes",
     sample_header_size_field, sample_header_size_field_bytes},
    {"01-header-speed-0", "a header's speed of 0 plays as 6", header_speed_0, nullptr},
    {"01-header-tempo-0", "a header's tempo of 0 plays as 125", header_tempo_0, nullptr},
    {"01-header-tempo-under-32", "a header's tempo of 16 plays as 32", header_tempo_under_32, nullptr},
    {"01-header-tempo-above-1000", "a header's tempo of 2000 plays as 1000", header_tempo_above_1000, nullptr},
    {"01-channels-64", "64 channels, notes on 1, 33 and 64", channels_64, nullptr},
    {"01-instruments-130", "instruments 129 and 130 play; a cell's 255 is none", instruments_130, nullptr},
    {"01-instrument-20-samples", "samples 17 and 20 of an instrument of 20", instrument_20_samples, nullptr},
    {"01-compressed-samples", "compressed 8-bit samples (byte 17 = 0xAD) beside a plain one", compressed_samples,
     nullptr},
    {"02-global-volume-set", "Gxx from tick 0, values above 0x40 clamped", global_volume_set, nullptr},
    {"02-global-volume-tick", "Gxx in a later channel changes an earlier one's volume on tick 0", global_volume_tick,
     nullptr},
    {"02-global-volume-slide-memory", "Hxy slides, H00 memory, 0..64, for the whole song", global_volume_slide,
     nullptr},
    {"02-global-volume-same-row", "G on one channel changes the other channel's note on that row",
     global_volume_same_row, nullptr},
    {"03-pattern-delay-with-note-delay", "EEx with EDx on one row", pattern_delay_note_delay, nullptr},
    {"03-pattern-delay-with-retrigger", "EEx with E9x and Rxy", pattern_delay_retrigger, nullptr},
    {"03-pattern-delay-with-pattern-loop", "EEx on a pattern loop's end row", pattern_delay_loop, nullptr},
    {"03-e90", "E90 with and without notes", e90, nullptr},
    {"03-pattern-loop-with-jump", "E6x and Bxx on one row", loop_with_jump, nullptr},
    {"03-pattern-loop-with-break", "E6x and Dxx on one row", loop_with_break, nullptr},
    {"03-break-then-loop", "Dxx then a loop's end on one row: the next pattern from the loop's start", break_then_loop,
     nullptr},
    {"03-pattern-loop-start-kept", "a loop's start row kept into the next pattern", loop_start_kept, nullptr},
    {"03-pattern-loop-nested", "loops on two channels, one inside the other", nested_loops, nullptr},
    {"03-pattern-loop-never-ending", "two loop ends sharing one start: a loop that never ends", loop_again,
     nullptr},
    {"03-jump-and-break", "Bxx and Dyy on one row", jump_and_break, nullptr},
    {"03-break-in-pattern-delay", "Dxx on a row with EEx", jump_with_pattern_delay, nullptr},
    {"04-tremor-memory", "Txy on and off times, T00 memory, the volume after", tremor_memory, nullptr},
    {"04-tremor-counter-and-instrument", "the tremor counter across rows and an instrument alone",
     tremor_counter, nullptr},
    {"05-key-off-tick", "K00 on tick 0 and Kxx on tick xx", key_off_tick, nullptr},
    {"05-key-off-with-note", "Kxx beside a note, K00 beside a note, Kxx past the row", key_off_with_note,
     nullptr},
    {"05-note-off-with-and-without-envelope", "note-off: a cut without an envelope, fadeout with one",
     note_off_envelope, nullptr},
    {"05-note-off-sustain-points", "note-off before the sustain point, sustain on the first and the last point",
     note_off_sustain_points, nullptr},
    {"05-note-off-without-sustain", "note-off with the envelope's sustain off, fadeout 0 and fast",
     note_off_no_sustain, nullptr},
    {"05-note-off-with-instrument", "note-off with an instrument, and with an invalid one",
     note_off_instrument, nullptr},
    {"05-note-off-with-instrument-change", "note-off with another instrument, and after an invalid one",
     note_off_instrument_change, nullptr},
    {"05-note-after-note-off", "a note without an instrument after a note-off", note_after_note_off, nullptr},
    {"05-fadeout-update", "the fadeout's rate per tick and a new note's reset", fadeout_update, nullptr},
    {"06-instrument-alone", "an instrument number alone resets volume and envelopes, no note",
     instrument_alone, nullptr},
    {"06-instrument-after-note-off", "an instrument number alone after a note-off", instrument_after_note_off,
     nullptr},
    {"06-invalid-instrument", "a note with an instrument that does not exist", invalid_instrument, nullptr},
    {"06-defaults-after-invalid-instrument", "an instrument alone and notes after an invalid instrument",
     defaults_after_invalid_instrument, nullptr},
    {"06-empty-keymap-slot", "a keymap slot pointing at a missing sample", empty_keymap_slot, nullptr},
    {"06-sample-change-without-note", "another instrument's number without a note",
     sample_change_without_note, nullptr},
    {"06-note-out-of-range", "relative notes taking a note past B-9 or under C-0", note_out_of_range,
     nullptr},
    {"07-note-delay-with-volume-column", "EDx with a volume in the volume column", note_delay_volume, nullptr},
    {"07-note-delay-with-envelope", "EDx with envelopes and a delayed note-off", note_delay_envelope, nullptr},
    {"07-note-delay-envelope-states", "EDx with the envelope off, at sustain, and without one",
     note_delay_envelope_states, nullptr},
    {"07-note-delay-limits", "ED0, a delay past the row's end, a delayed note without an instrument",
     note_delay_limits, nullptr},
    {"07-note-delay-without-note", "EDx without a note, and with an instrument alone",
     note_delay_note_memory, nullptr},
    {"08-offset-memory", "9xx and 900's memory across notes", offset_memory, nullptr},
    {"08-offset-past-end", "9xx past the end of one-shot and looped samples", offset_past_end, nullptr},
    {"08-offset-without-note", "9xx without a note sets the memory; 9xx beside a note-off",
     offset_without_note, nullptr},
    {"08-offset-with-tone-portamento", "9xx beside a tone portamento", offset_with_portamento, nullptr},
    {"09-arpeggio-top-of-range", "0xy at the top of the note range", arpeggio_top, nullptr},
    {"09-arpeggio-with-slides", "0xy after 1xx and 2xx", arpeggio_with_slides, nullptr},
    {"09-arpeggio-at-every-speed", "0xy's tick order at speeds 1 to 16", arpeggio_speeds, nullptr},
    {"10-tone-portamento-memory", "3xx's speed apart from 1xx, shared with the volume column's Fx",
     porta_memory, nullptr},
    {"10-tone-portamento-both-columns", "Fx and 3xx on one row", porta_both_columns, nullptr},
    {"10-tone-portamento-invalid-target", "3xx toward an invalid note", porta_invalid_target, nullptr},
    {"10-tone-portamento-direction", "3xx's direction after a new target", porta_direction, nullptr},
    {"10-tone-portamento-after-stop", "3xx after a cut or a note-off", porta_after_stop, nullptr},
    {"11-envelope-set-position", "Lxx past the end and inside a loop", envelope_set_position, nullptr},
    {"11-envelope-position-panning", "Lxx and the panning envelope, with and without the volume sustain",
     envelope_position_panning, nullptr},
    {"11-envelope-restart", "envelopes restart with an instrument, not with a portamento",
     envelope_restart, nullptr},
    {"11-envelope-restart-after-note-off", "tone portamento with and without an instrument after a note-off",
     envelope_restart_after_note_off, nullptr},
    {"11-envelope-flags-off", "envelope points stored, the envelope off", envelope_flags_off, nullptr},
    {"11-envelope-loop-and-sustain-one-point", "loop end and sustain on one point",
     envelope_loop_sustain_same, nullptr},
    {"12-finetune-precision-linear", "finetune steps in the linear table", finetune_precision, nullptr},
    {"12-finetune-precision-amiga", "finetune steps in the Amiga table", finetune_amiga, nullptr},
    {"12-amiga-high-notes", "high notes' Amiga periods, an octave shifted", amiga_high_notes, nullptr},
    {"12-period-limits-linear", "portamentos past the period's limits, linear table", period_limits,
     nullptr},
    {"12-period-limits-amiga", "portamentos past the period's limits, Amiga table", period_limits_amiga,
     nullptr},
    {"12-lowest-and-highest-notes", "the lowest and highest notes", lowest_note, nullptr},
    {"13-vibrato-waveforms", "4xy with E4x waveforms 0 to 2, and 4 to 6 through a note", vibrato_waveforms, nullptr},
    {"13-tremolo-waveforms", "7xy with E7x waveforms 0 to 2, and 4 to 6 through a note", tremolo_waveforms, nullptr},
    {"13-auto-vibrato-waveforms", "the instrument vibrato's four waves, with and without a sweep",
     auto_vibrato_waveforms, nullptr},
    {"13-volume-column-vibrato-with-4xy", "the volume column's Sx/Vx with 4xy", volume_column_vibrato,
     nullptr},
    {"13-tremolo-ramp-with-vibrato", "the tremolo's ramp mirrored by the vibrato's position",
     tremolo_ramp_with_vibrato, nullptr},
    {"13-waves-on-new-notes", "vibrato and tremolo on a new note's first tick", waves_on_new_notes, nullptr},
    {"13-tremolo-and-vibrato", "tremolo with vibrato and with a volume slide", tremolo_and_vibrato, nullptr},
    {"14-retrigger-tick-0", "Rxy with and without a note, its counter", retrig_tick0, nullptr},
    {"14-retrigger-volume-changes", "Rxy's volume changes", retrig_volume, nullptr},
    {"14-retrigger-count", "Rxy's count through notes, key-offs and volume-column volumes", retrig_count, nullptr},
    {"14-retrigger-with-fadeout", "Rxy and E9x after a note-off", retrig_fadeout, nullptr},
    {"15-panning-slide", "Pxy, P00's memory and the volume column's panning slide", panning_slide, nullptr},
    {"15-panning-envelope-sustain", "the panning envelope's sustain, release and its law", panning_envelope,
     nullptr},
    {"16-pingpong-loop-precision", "ping-pong loops turning at fractional positions", pingpong, nullptr},
    {"17-madtracker-arpeggio-at-every-speed", "MadTracker: 0xy's ticks counted up from 0 at every speed",
     madtracker_arpeggio_speeds, saved_by_madtracker},
    {"17-madtracker-arpeggio-with-slides", "MadTracker: 0xy's chord on the note struck after 1xx and 2xx",
     madtracker_arpeggio_slides, saved_by_madtracker},
    {"17-madtracker-arpeggio-past-top", "MadTracker: a chord note past C-10 at its own pitch",
     madtracker_arpeggio_past_top, saved_by_madtracker},
    {"17-modplug-key-off", "ModPlug: Kxx on its row's first tick, without a volume envelope too",
     modplug_key_off, saved_by_modplug},
    {"17-modplug-finetune-linear", "ModPlug: the sample's finetune as stored, linear table", modplug_finetune,
     saved_by_modplug},
    {"17-modplug-finetune-amiga", "ModPlug: the sample's finetune as stored, Amiga table", modplug_finetune_amiga,
     saved_by_modplug},
    {"17-modplug-arpeggio", "ModPlug: 0xy's tick order at speeds 1 to 16", modplug_arpeggio, saved_by_modplug},
    {"17-modplug-waveforms", "ModPlug: the random wave, the tremolo's ramp by its own position", tracker_waveforms,
     saved_by_modplug},
    {"17-openmpt-waveforms", "OpenMPT: the random wave, the tremolo's ramp as FT2's", tracker_waveforms,
     saved_by_openmpt},
    {"17-openmpt-1.26-waveforms", "OpenMPT 1.26: the random wave, the tremolo's ramp by its own position",
     tracker_waveforms, saved_by_openmpt_1_26},
    {"17-openmpt-mix-original", "OpenMPT: its original mix stored, at the pre-amp 100", openmpt_mix,
     saved_with_original_mix},
    {"17-openmpt-mix-soft-panning", "OpenMPT: the soft panning stored, at the pre-amp 71", openmpt_mix,
     saved_with_soft_panning},
    {"17-openmpt-mix-linear-panning", "OpenMPT: the linear panning stored, at the pre-amp 32", openmpt_mix,
     saved_with_linear_panning},
    {"17-openmpt-mix-root-panning", "OpenMPT: the square-root panning stored, at the pre-amp 96", openmpt_mix,
     saved_with_root_panning},
    {"17-openmpt-preamp-without-mix", "OpenMPT: the pre-amp 64 stored alone: FT2's mix by the field",
     openmpt_mix, saved_with_preamp_alone},
    {"17-openmpt-global-volume", "OpenMPT: the song's global volume 128 of 256 stored, then H and G",
     openmpt_mix, saved_with_global_volume},
    {"17-openmpt-1.17-key-off", "OpenMPT 1.17: ModPlug's Kxx, whatever its flags", modplug_key_off,
     saved_by_openmpt_1_17},
    {"17-openmpt-1.17-arpeggio", "OpenMPT 1.17: ModPlug's 0xy", modplug_arpeggio, saved_by_openmpt_1_17},
    {"17-openmpt-1.19-key-off-compatible", "OpenMPT 1.19, compatible play: FT2's Kxx", modplug_key_off,
     saved_compatible_1_19},
    {"17-openmpt-1.19-key-off-not-compatible", "OpenMPT 1.19 without compatible play: ModPlug's Kxx",
     modplug_key_off, saved_incompatible_1_19},
    {"17-openmpt-1.22-finetune-compatible", "OpenMPT 1.22, compatible play: the finetune as stored",
     modplug_finetune, saved_compatible_1_22},
    {"17-openmpt-1.26-arpeggio-first-bit", "OpenMPT 1.26, the first flag alone: ModPlug's 0xy", modplug_arpeggio,
     saved_first_bit_1_26},
    {"17-openmpt-1.26-arpeggio-behaviours", "OpenMPT 1.26, the behaviours listed: FT2's 0xy", modplug_arpeggio,
     saved_behaviours_1_26},
    {"18-volume-ramps", "slides over the tick, sets and notes over short ramps", volume_ramps, nullptr},
};

bool wanted(const Rule& rule, int argc, char** argv) {
    if (argc <= 2) return true;
    for (int i = 2; i < argc; i++)
        if (strstr(rule.name, argv[i])) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (const Rule& rule : RULES) printf("%-44s %s\n", rule.name, rule.summary);
        list_mod_rules();
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        fprintf(stderr, "usage: rule_files FOLDER [WORD ...]\n       rule_files --list\n");
        return 2;
    }
    mkdir(argv[1], 0777);
    int written = 0;
    for (const Rule& rule : RULES) {
        if (!wanted(rule, argc, argv)) continue;
        std::vector<uint8_t> bytes = xm_bytes(rule.build());
        // Saved as the tracker saves its own songs: players that read the
        // tracker's name then play each file by that tracker's rules.
        memcpy(bytes.data() + 38, "FastTracker v2.00   ", 20);
        if (rule.patch) rule.patch(bytes);
        std::string path = std::string(argv[1]) + "/" + rule.name + ".xm";
        FILE* file = fopen(path.c_str(), "wb");
        if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || fclose(file) != 0) {
            fprintf(stderr, "rule_files: cannot write %s\n", path.c_str());
            return 1;
        }
        written++;
    }
    bool failed = false;
    written += write_mod_rules(argv[1], argc - 2, argv + 2, &failed);
    if (failed) return 1;
    if (written == 0) {
        fprintf(stderr, "rule_files: no rule matches\n");
        return 1;
    }
    return 0;
}
