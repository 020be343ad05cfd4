// Tests for the module loader: the header and its limits, patterns and
// cells, instruments and envelopes, samples with their loops, decoding and
// guard frames, the sample-read callback, damaged files, and songs loaded
// from memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/music/music_fixture.h"
#include "music/tracker.h"

namespace {

// Puts the sample into an otherwise empty song, where it loads as instruments[0].samples[0].
XmSong song_with_sample(const XmSample& sample) {
    XmSong song = empty_song();
    XmInstrument instrument;
    instrument.samples.push_back(sample);
    song.instruments.push_back(instrument);
    return song;
}

TEST(Loader, TheSignatureMustMatchByteForByte) {
    std::vector<uint8_t> good = xm_bytes(empty_song());
    Loaded song(load_bytes(good));
    ASSERT_NE(song.song, nullptr);
    EXPECT_EQ(song->tick_callback, song_tick);
    EXPECT_EQ(song->initial_global_volume, 64);
    for (size_t at : {0, 9, 16}) {
        std::vector<uint8_t> bad = good;
        bad[at] = at == 9 ? 'm' : 'X'; // "module" in lower case, or a changed letter or blank
        EXPECT_EQ(load_bytes(bad), nullptr) << at;
        EXPECT_STREQ(song_load_error(), "neither an Extended Module nor a MOD song");
    }
    EXPECT_EQ(load_bytes(std::vector<uint8_t>(good.begin(), good.begin() + 10)), nullptr);
}

TEST(Loader, HeaderFieldsAndTheHeaderSizeSkip) {
    XmSong xm = empty_song(6);
    // The size counts from offset 60, so the first pattern header lies at 360 instead of the usual
    // place.
    xm.header_size = 300;
    xm.song_length = 2;
    xm.restart = 1;
    xm.orders = {0, 0};
    xm.flags = 1;
    xm.speed = 5;
    xm.bpm = 140;
    // An unusual row count, so reading the pattern from the wrong offset would hardly give the
    // same number.
    xm.patterns[0].rows = 17;
    Loaded song(load_xm(xm));
    ASSERT_NE(song.song, nullptr);
    EXPECT_EQ(song->channel_count, 6);
    EXPECT_EQ(song->song_length, 2);
    EXPECT_EQ(song->restart_position, 1);
    EXPECT_EQ(song->flags, SONG_LINEAR_FREQUENCIES);
    EXPECT_EQ(song->default_speed, 5);
    EXPECT_EQ(song->default_bpm, 140);
    EXPECT_EQ(song->patterns[0].rows, 17); // read from 60 + 300
}

TEST(Loader, PatternSlotsFollowThePlayedOrders) {
    XmSong xm = empty_song();
    // The file stores patterns 0 to 8, while the orders name pattern 12, which it does not hold.
    xm.patterns.resize(9);
    xm.song_length = 3;
    xm.orders = {0, 12, 3, 40}; // the fourth entry is not played
    Loaded song(load_xm(xm));
    ASSERT_NE(song.song, nullptr);
    // The highest played order is 12, which makes 13 slots; counting the unplayed 40 would make
    // 41.
    EXPECT_EQ(song->used_pattern_count, 13);
    EXPECT_EQ(song->pattern_slots, 13);
    // Slots 9 to 12 have no data in the file and become blank patterns of 64 rows, so playing
    // order 12 finds real cells. The last index checks that all 64 rows of 4 channels are there.
    for (int32_t p = 9; p < 13; p++) {
        EXPECT_EQ(song->patterns[p].rows, 64);
        ASSERT_NE(song->patterns[p].cells, nullptr);
        EXPECT_EQ(song->patterns[p].cells[64 * 4 - 1].note, 0);
    }
}

TEST(Loader, PackedAndPlainCells) {
    XmSong xm = empty_song(2);
    xm.patterns.resize(3);
    for (XmPattern& pattern : xm.patterns) pattern.rows = 2;
    xm.patterns[1].packed = false;
    xm.patterns[2].empty = true;
    xm.patterns[2].rows = 5;
    for (int32_t p = 0; p < 2; p++) {
        cell_at(xm, p, 0, 0) = XmCell{49, 2, 0x40, 12, 0x20};
        cell_at(xm, p, 0, 1) = XmCell{97, 255, 0, 0, 0};     // key-off, instrument 255: none
        cell_at(xm, p, 1, 0) = XmCell{0, 0, 0, 0, 0x33};     // only a parameter
        cell_at(xm, p, 1, 1) = XmCell{120, 254, 0, 0, 0};    // a note beyond the keyboard stays, as does 254
    }
    Loaded song(load_xm(xm));
    ASSERT_NE(song.song, nullptr);
    for (int32_t p = 0; p < 2; p++) {
        const PatternCell* cells = song->patterns[p].cells;
        EXPECT_EQ(cells[0].note, 49) << p;
        EXPECT_EQ(cells[0].instrument, 2);
        EXPECT_EQ(cells[0].volume, 0x40);
        EXPECT_EQ(cells[0].effect, 12);
        EXPECT_EQ(cells[0].param, 0x20);
        EXPECT_EQ(cells[1].note, NOTE_KEY_OFF);
        EXPECT_EQ(cells[1].instrument, 0);
        EXPECT_EQ(cells[2].note, 0);
        EXPECT_EQ(cells[2].param, 0x33);
        EXPECT_EQ(cells[3].note, 120);
        EXPECT_EQ(cells[3].instrument, 254);
    }
    EXPECT_EQ(song->patterns[2].rows, 5);
    EXPECT_EQ(song->patterns[2].cells[9].param, 0);
}

TEST(Loader, InstrumentsSamplesEnvelopesAndFadeout) {
    XmSong xm = empty_song();
    XmInstrument none;
    none.header_size = 29;
    XmInstrument one = xm_simple_instrument({1, 2, 3});
    // Names a sample the instrument does not have; the loader keeps the entry as it is.
    one.keymap[40] = 3;
    one.fadeout = 128;
    one.panning.points = {{0, 32}, {10, 200}, {30, 24}};
    one.panning.flags = ENVELOPE_ON | ENVELOPE_SUSTAIN | ENVELOPE_LOOP;
    one.panning.sustain = 3;                            // beyond the count: sustain off
    one.panning.loop_start = 0;
    one.panning.loop_end = 2;
    one.volume.points = {{0, 64}};
    one.volume.flags = ENVELOPE_ON;                     // one point: off
    XmInstrument many = xm_simple_instrument({5});
    // 0x8001 * 2 = 0x10002, which leaves 2 in 16 bits.
    many.fadeout = 0x8001;                              // doubling wraps in 16 bits
    many.panning.points = {{0, 1}, {1, 2}};
    many.panning.count = 13;                            // clamped to 12
    many.panning.flags = ENVELOPE_ON | ENVELOPE_LOOP;
    many.panning.loop_start = 1;
    many.panning.loop_end = 12;                         // beyond the clamped count: loop off
    xm.instruments = {none, one, many};
    Loaded song(load_xm(xm));
    ASSERT_NE(song.song, nullptr);
    ASSERT_EQ(song->instrument_count, 3);
    const Instrument& i0 = song->instruments[0];
    EXPECT_EQ(i0.sample_count, 0);
    // Unused slots point to the shared silent_sample instead of null, so a slot can be followed
    // without a check.
    for (Sample* slot : i0.samples) EXPECT_EQ(slot, &silent_sample);
    const Instrument& i1 = song->instruments[1];
    EXPECT_EQ(i1.sample_count, 1);
    EXPECT_NE(i1.samples[0], &silent_sample);
    EXPECT_EQ(i1.samples[1], &silent_sample);
    EXPECT_EQ(i1.keymap[40], 3);
    // The loader doubles the stored fadeout: 128 becomes 256.
    EXPECT_EQ(i1.fadeout, 256);
    EXPECT_EQ(i1.volume_envelope_flags, 0);
    // Sustain 3 is out of range for points 0 to 2 and loses its flag, while loop end 2 is the last
    // valid index and keeps the loop.
    EXPECT_EQ(i1.panning_envelope_flags, ENVELOPE_ON | ENVELOPE_LOOP);
    EXPECT_EQ(i1.panning_point_count, 3);
    EXPECT_EQ(i1.panning_envelope[1].x, 10);
    EXPECT_EQ(i1.panning_envelope[1].y, 64); // values above 64 are held at 64
    const Instrument& i2 = song->instruments[2];
    EXPECT_EQ(i2.fadeout, 2);
    EXPECT_EQ(i2.panning_point_count, 12);
    // With 12 points the last index is 11, so loop end 12 switches off the loop but leaves the
    // envelope on.
    EXPECT_EQ(i2.panning_envelope_flags, ENVELOPE_ON);
}

TEST(Loader, SampleTypesAndLoops) {
    // The input values are in frames for both sample widths. Without a loop the loader is expected
    // to give start 0 and the whole length, whatever loop fields the file holds.
    struct Case {
        uint8_t type;
        bool sixteen;
        uint32_t frames, loop_start, loop_length;
        uint8_t mode;
        uint32_t start_after, length_after;
    } cases[] = {
        {0, false, 100, 10, 20, LOOP_NONE, 0, 100},
        {1, false, 100, 10, 20, LOOP_FORWARD, 10, 20},
        {2, false, 100, 10, 20, LOOP_PINGPONG, 10, 20},
        {3, false, 100, 10, 20, LOOP_PINGPONG, 10, 20},
        {1, false, 100, 10, 0, LOOP_NONE, 0, 100},    // a loop of length 0 is no loop
        {1, true, 100, 10, 20, LOOP_FORWARD, 10, 20}, // byte counts halved into frames
        {1, false, 100, 90, 30, LOOP_FORWARD, 90, 10}, // a loop end beyond the data is cut back
        {2, false, 100, 100, 30, LOOP_NONE, 0, 100},  // a loop starting at the end is no loop
    };
    for (const Case& c : cases) {
        XmSample sample;
        // One stored delta per frame; their values do not matter here, just their number.
        sample.stored.assign(c.frames, 0);
        sample.type = c.type;
        sample.sixteen_bit = c.sixteen;
        sample.loop_start = c.loop_start;
        sample.loop_length = c.loop_length;
        Loaded song(load_xm(song_with_sample(sample)));
        ASSERT_NE(song.song, nullptr);
        const Sample* s = song->instruments[0].samples[0];
        EXPECT_EQ(s->length, c.frames) << int(c.type);
        EXPECT_EQ(s->loop_mode, c.mode) << int(c.type) << " " << c.loop_start;
        EXPECT_EQ(s->loop_start, c.start_after) << int(c.type) << " " << c.loop_start;
        EXPECT_EQ(s->loop_length, c.length_after) << int(c.type) << " " << c.loop_start;
        // 8-bit samples are widened on loading, so both widths end up as 16-bit frames.
        EXPECT_EQ(s->bits, 16);
    }
}

TEST(Loader, DeltaDecodingAndGuardFrames) {
    XmSample bytes;
    // Stored values are differences: the running sum is 1, 2, 3, -1, and widening multiplies each
    // by 256.
    bytes.stored = {1, 1, 1, -4};
    Loaded eight(load_xm(song_with_sample(bytes)));
    ASSERT_NE(eight.song, nullptr);
    // The data pointer lies one frame or more inside its storage, as reading d[-1] below requires.
    const int16_t* d = eight->instruments[0].samples[0]->data;
    EXPECT_EQ(d[0], 256);
    EXPECT_EQ(d[1], 512);
    EXPECT_EQ(d[2], 768);
    EXPECT_EQ(d[3], -256);
    EXPECT_EQ(d[4], 0);  // no loop: the frame at the length stays 0
    EXPECT_EQ(d[-1], 0); // the zero frame before the start

    XmSample words;
    words.sixteen_bit = true;
    words.stored = {30000, 10000}; // wraps in 16 bits
    Loaded sixteen(load_xm(song_with_sample(words)));
    ASSERT_NE(sixteen.song, nullptr);
    // 30000 + 10000 = 40000, which reads as -25536 in 16 bits.
    EXPECT_EQ(sixteen->instruments[0].samples[0]->data[1], static_cast<int16_t>(40000));

    std::vector<int32_t> frames;
    // Neighbouring frames differ, so the guard frame shows where it was copied from: frame 100 is
    // -12, frame 149 is 9 and frame 150 itself would be 46.
    for (int32_t i = 0; i < 200; i++) frames.push_back((i * 37) % 256 - 128);
    for (uint8_t type : {1, 2}) {
        XmSample looped;
        looped.stored = xm_deltas(frames);
        looped.type = type;
        looped.loop_start = 100;
        looped.loop_length = 50;
        Loaded song(load_xm(song_with_sample(looped)));
        ASSERT_NE(song.song, nullptr);
        const int16_t* data = song->instruments[0].samples[0]->data;
        // The loop ends at 100 + 50 = 150. A forward loop repeats its first frame there, -12 * 256
        // = -3072, and a ping-pong loop its last, 9 * 256 = 2304. The guard overwrites the
        // sample's own frame 150.
        EXPECT_EQ(data[150], type == 1 ? data[100] : data[149]) << int(type);
        EXPECT_EQ(data[149], frames[149] * 256);
    }
}

// Global because the callback is a plain function without a context argument; a test that uses it
// has to clear it first.
std::vector<std::vector<uint8_t>> callback_calls;

void record_callback(void* buffer, int32_t byte_count, int32_t bits, int32_t instrument, int32_t sample) {
    // Each argument is narrowed to a byte, which is enough for the tiny samples used here.
    callback_calls.push_back({static_cast<uint8_t>(byte_count), static_cast<uint8_t>(bits),
                              static_cast<uint8_t>(instrument), static_cast<uint8_t>(sample)});
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    // The same byte everywhere makes raw data easy to tell from delta-decoded data, whose frames
    // would rise.
    for (int32_t i = 0; i < byte_count; i++) bytes[i] = 1;
}

TEST(Loader, TheSampleReadCallbackSuppliesRawData) {
    XmSong xm = empty_song();
    XmInstrument first = xm_simple_instrument({9, 9, 9});
    XmSample words;
    words.sixteen_bit = true;
    words.stored = {7, 7};
    first.samples.push_back(words);
    // A compressed sample: the callback gives its five 8-bit frames, and the
    // stream moves past its 16 + 3 stored bytes.
    XmSample packed;
    packed.adpcm = true;
    packed.stored = {1, 2, 3, 4, 5};
    first.samples.push_back(packed);
    XmInstrument second = xm_simple_instrument({4});
    second.keymap[0] = 0;
    xm.instruments = {first, second};
    callback_calls.clear();
    Loaded song(load_xm(xm, record_callback));
    ASSERT_NE(song.song, nullptr);
    ASSERT_EQ(callback_calls.size(), 4u);
    EXPECT_EQ(callback_calls[0], (std::vector<uint8_t>{3, 8, 0, 0}));
    EXPECT_EQ(callback_calls[1], (std::vector<uint8_t>{4, 16, 0, 1}));
    EXPECT_EQ(callback_calls[2], (std::vector<uint8_t>{5, 8, 0, 2}));
    EXPECT_EQ(callback_calls[3], (std::vector<uint8_t>{1, 8, 1, 0})); // the stream moved past the data
    EXPECT_EQ(song->bytes_missing, 0);
    EXPECT_EQ(song->instruments[0].samples[2]->data[4], 256); // the callback's frames as they are
    const int16_t* eight = song->instruments[0].samples[0]->data;
    EXPECT_EQ(eight[2], 256); // widened, not delta-decoded
    EXPECT_EQ(song->instruments[0].samples[1]->data[1], 0x0101);
}

// Byte offsets in a written file: pattern p's header, and instrument i's
// (after all the patterns), found by the length fields.
size_t u16_at(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
// Little-endian. The upper half is shifted as size_t, so it does not pass through a signed int.
size_t u32_at(const std::vector<uint8_t>& b, size_t at) { return u16_at(b, at) | u16_at(b, at + 2) << 16; }

// Each step adds a header's own length and the packed size stored 7 bytes into it. With p equal to
// the pattern count the result is the first instrument. It reads the current bytes, so after a
// patch it is right only if the length fields still match the data.
size_t pattern_at(const std::vector<uint8_t>& bytes, int32_t p) {
    size_t at = 60 + u32_at(bytes, 60);
    for (int32_t i = 0; i < p; i++) at += u32_at(bytes, at) + u16_at(bytes, at + 7);
    return at;
}

// Stores the low 16 bits of the value, low byte first, and leaves the file's length alone; a patch
// that changes a size has to move the data itself.
void set_u16(std::vector<uint8_t>& bytes, size_t at, size_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Files as trackers write them: header lengths other than the usual ones,
// packed sizes that do not match the cells. Two 4-row patterns of 2 channels,
// then one instrument of two samples.
TEST(Loader, HeaderLengthsAndPackedSizesAsTrackersWriteThem) {
    XmSong xm = empty_song(2);
    xm.song_length = 2;
    xm.orders = {0, 1};
    xm.patterns.resize(2);
    for (int32_t p = 0; p < 2; p++) {
        xm.patterns[p].rows = 4;
        // Each row fills one channel and leaves the other blank, alternating, so a cell read one
        // place off is noticed. Notes run from 49 to 52 in pattern 0 and from 61 to 64 in pattern
        // 1.
        for (int32_t r = 0; r < 4; r++) cell_at(xm, p, r, r % 2) = XmCell{static_cast<uint8_t>(49 + p * 12 + r), 1, 0x30, 0x0C, 0x20};
    }
    XmInstrument instrument = xm_simple_instrument({1, 2, 3});
    instrument.samples.push_back(instrument.samples[0]);
    // Written as deltas, so both frames load as 7 * 256. The values passed to xm_simple_instrument
    // are frame values instead: its 1, 2, 3 come back as 1, 2, 3 times 256.
    instrument.samples[1].stored = {7, 0};
    // The two entries lie on either side of offset 60, where one case below cuts the header.
    instrument.keymap[10] = 1;  // offset 43 of the header
    instrument.keymap[60] = 1;  // offset 93
    instrument.fadeout = 100;
    xm.instruments = {instrument};
    const std::vector<uint8_t> written = xm_bytes(xm);
    // Taken from the unpatched bytes. It stays right for the instrument cases because they leave
    // the patterns in front of it alone.
    const size_t instrument_at = pattern_at(written, 2);

    // What a patch may change in the loaded song; everything else has to match the file as
    // written.
    enum Expect { AS_WRITTEN, ROWS_8_FROM_4, LAST_PARAM_CUT, ROWS_64, FIELDS_CUT_AT_60 };
    struct Case {
        const char* what;
        // A plain function pointer, so the patches cannot capture anything and get the bytes and
        // the offset as arguments.
        void (*patch)(std::vector<uint8_t>&, size_t instrument_at);
        Expect expect;
    } cases[] = {
        {"pattern headers of 13 bytes, the data after them",
         [](std::vector<uint8_t>& b, size_t) {
             for (int32_t p = 0; p < 2; p++) {
                 // Looked up again for each pattern, since pattern 1 moves by 4 bytes once pattern
                 // 0 has grown; the new length 13 is set first, so the search counts it.
                 size_t at = pattern_at(b, p);
                 b[at] = 13;
                 // Filler between the usual 9 bytes and the cells. A loader that ignored the
                 // length would decode it as notes.
                 b.insert(b.begin() + static_cast<std::ptrdiff_t>(at + 9), {0xFF, 0xFF, 0xFF, 0xFF});
             }
         },
         AS_WRITTEN},
        {"a pattern header length of 0 is taken as 9", [](std::vector<uint8_t>& b, size_t) { b[pattern_at(b, 0)] = 0; },
         AS_WRITTEN},
        {"packed data ending before the declared rows leaves them empty",
         [](std::vector<uint8_t>& b, size_t) { b[pattern_at(b, 0) + 5] = 8; }, ROWS_8_FROM_4},
        {"packed data ending inside a cell: its missing bytes are zero",
         [](std::vector<uint8_t>& b, size_t) {
             size_t at = pattern_at(b, 0);
             // Read before the size is overwritten, because the erase below still needs the old
             // value.
             size_t packed = u16_at(b, at + 7);
             set_u16(b, at + 7, packed - 1);
             // The last byte is the parameter of row 3, channel 1. Removing it together with the
             // size keeps pattern 1 where the size says it starts.
             b.erase(b.begin() + static_cast<std::ptrdiff_t>(at + 9 + packed - 1));
         },
         LAST_PARAM_CUT},
        {"a packed size beyond the cells: the unused bytes are skipped",
         [](std::vector<uint8_t>& b, size_t) {
             size_t at = pattern_at(b, 0);
             size_t packed = u16_at(b, at + 7);
             set_u16(b, at + 7, packed + 6);
             // Three more packed cells holding just a note. They do not fit into the 4 rows, and
             // the loader has to step over them to find pattern 1.
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(at + 9 + packed), {0x81, 60, 0x81, 61, 0x81, 62});
         },
         AS_WRITTEN},
        {"no rows: 64", [](std::vector<uint8_t>& b, size_t) { b[pattern_at(b, 0) + 5] = 0; }, ROWS_64},
        {"an instrument header of 60 bytes: the fields past it read as zeros",
         [](std::vector<uint8_t>& b, size_t at) {
             set_u16(b, at, 60);
             // The written header takes 263 bytes. Dropping those from 60 on puts the sample
             // headers right after the shortened one.
             b.erase(b.begin() + static_cast<std::ptrdiff_t>(at + 60), b.begin() + static_cast<std::ptrdiff_t>(at + 263));
         },
         FIELDS_CUT_AT_60},
        {"an instrument header of 300 bytes",
         [](std::vector<uint8_t>& b, size_t at) {
             set_u16(b, at, 300);
             // 263 + 37 = 300, so the sample headers still start where the length field says.
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(at + 263), 37, 0xEE);
         },
         AS_WRITTEN},
        {"a sample header size field of 44: the headers stay 40 bytes",
         [](std::vector<uint8_t>& b, size_t at) { b[at + 29] = 44; }, AS_WRITTEN},
    };
    for (const Case& c : cases) {
        // Each case patches a fresh copy, so the cases do not add up.
        std::vector<uint8_t> bytes = written;
        c.patch(bytes, instrument_at);
        Loaded song(load_bytes(bytes));
        ASSERT_NE(song.song, nullptr) << c.what << ": " << song_load_error();
        const int32_t rows = c.expect == ROWS_8_FROM_4 ? 8 : c.expect == ROWS_64 ? 64 : 4;
        EXPECT_EQ(song->patterns[0].rows, rows) << c.what;
        for (int32_t p = 0; p < 2; p++) {
            const PatternCell* cells = song->patterns[p].cells;
            // The patches that change the row count touch pattern 0, so pattern 1 has 4 rows in
            // every case.
            for (int32_t r = 0; r < (p ? 4 : rows); r++) {
                // The written cell of row r is in channel r % 2: for row 3 that is index 7, and
                // the blank one is index 6.
                const PatternCell& cell = cells[r * 2 + r % 2];
                const PatternCell& other = cells[r * 2 + 1 - r % 2];
                // Rows past the four written ones, up to 8 or 64, have to be blank.
                bool written_row = r < 4;
                EXPECT_EQ(cell.note, written_row ? 49 + p * 12 + r : 0) << c.what << " pattern " << p << " row " << r;
                EXPECT_EQ(cell.instrument, written_row ? 1 : 0) << c.what;
                bool cut = c.expect == LAST_PARAM_CUT && p == 0 && r == 3;
                EXPECT_EQ(cell.param, written_row && !cut ? 0x20 : 0) << c.what << " pattern " << p << " row " << r;
                EXPECT_EQ(other.note, 0) << c.what;
            }
        }
        // Pattern 1 comes out right only if the loader moved past pattern 0 by the proper number
        // of bytes.
        EXPECT_EQ(song->patterns[1].rows, 4) << c.what;
        const Instrument& i = song->instruments[0];
        ASSERT_EQ(i.sample_count, 2) << c.what;
        EXPECT_EQ(i.keymap[10], 1) << c.what;
        bool cut_fields = c.expect == FIELDS_CUT_AT_60;
        // keymap[60] at offset 93 and the fadeout lie past the cut at 60, while keymap[10] at 43
        // survives it.
        EXPECT_EQ(i.keymap[60], cut_fields ? 0 : 1) << c.what;
        EXPECT_EQ(i.fadeout, cut_fields ? 0 : 200) << c.what;
        ASSERT_EQ(i.samples[0]->length, 3u) << c.what;
        // The sample data follows all the headers, so correct frames show that the header lengths
        // were skipped properly.
        EXPECT_EQ(i.samples[0]->data[2], 3 * 256) << c.what;
        ASSERT_EQ(i.samples[1]->length, 2u) << c.what;
        EXPECT_EQ(i.samples[1]->data[1], 7 * 256) << c.what;
    }
}

TEST(Loader, FilesBeyondTheLimitsAreRefused) {
    struct Case {
        const char* what;
        void (*change)(XmSong&);
        const char* reason;
    } cases[] = {
        {"song length 0", [](XmSong& s) { s.song_length = 0; }, "song length out of range"},
        {"song length 257", [](XmSong& s) { s.song_length = 257; }, "song length out of range"},
        {"no channels", [](XmSong& s) { s.channels = 0; }, "no channels"},
        {"128 channels", [](XmSong& s) { s.channels = 128; }, "more than 127 channels (128)"},
        {"65535 channels", [](XmSong& s) { s.channels = 65535; }, "more than 127 channels (65535)"},
        {"257 patterns", [](XmSong& s) { s.pattern_count = 257; }, "more than 256 patterns"},
        {"257 rows", [](XmSong& s) { s.patterns[0].rows = 257; s.patterns[0].empty = true; }, "pattern 0 has 257 rows"},
        {"header size", [](XmSong& s) { s.header_size = 100000; s.patterns.clear(); s.pattern_count = 0; },
         "header size beyond the end of the file"},
    };
    for (const Case& c : cases) {
        XmSong xm = empty_song();
        c.change(xm);
        std::vector<uint8_t> bytes = xm_bytes(xm);
        if (std::string(c.what) == "header size") bytes.resize(400); // the file ends long before 60 + 100000
        EXPECT_EQ(load_bytes(bytes), nullptr) << c.what;
        EXPECT_NE(std::string(song_load_error()).find(c.reason), std::string::npos)
            << c.what << ": " << song_load_error();
    }
}

// Channels, instruments and an instrument's samples past what FastTracker
// 2 writes, read as openmpt123 reads them: up to 127 channels (more are
// refused), the first 255 instruments, the first 32 samples of an
// instrument (the others' data stepped over, so what follows is in place).
TEST(Loader, ChannelsInstrumentsAndSamplesPastTheTrackersOwn) {
    struct Case {
        const char* what;
        uint16_t channels;
        int32_t instruments_stored, instruments_declared; // declared -1: as stored
        int32_t samples_stored, samples_declared;         // of instrument 1
        int16_t channel_count, instrument_count;          // loaded
        int32_t sample_count;                              // instrument 1's, loaded
        bool damaged = false; // the count runs past the file: its data reads as headers
    } cases[] = {
        {"32 channels", 32, 2, -1, 1, -1, 32, 2, 1},
        {"33 channels", 33, 2, -1, 1, -1, 33, 2, 1},
        {"64 channels", 64, 2, -1, 1, -1, 64, 2, 1},
        {"127 channels", 127, 2, -1, 1, -1, 127, 2, 1},
        {"128 instruments", 4, 128, -1, 1, -1, 4, 128, 1},
        {"129 instruments", 4, 129, -1, 1, -1, 4, 129, 1},
        {"255 instruments", 4, 255, -1, 1, -1, 4, 255, 1},
        {"256 instruments: the first 255", 4, 256, -1, 1, -1, 4, 255, 1},
        {"1000 declared, 2 stored: 255, the rest empty", 4, 2, 1000, 1, -1, 4, 255, 1},
        {"16 samples", 4, 2, -1, 16, -1, 4, 2, 16},
        {"17 samples", 4, 2, -1, 17, -1, 4, 2, 17},
        {"32 samples", 4, 2, -1, 32, -1, 4, 2, 32},
        {"33 samples: the first 32", 4, 2, -1, 33, -1, 4, 2, 32},
        {"255 samples: the first 32", 4, 2, -1, 255, -1, 4, 2, 32},
        {"45653 declared, 1 stored", 4, 1, -1, 1, 45653, 4, 1, 32, true},
    };
    for (const Case& c : cases) {
        XmSong xm = empty_song(c.channels);
        // Instrument 1's sample k holds k + 1 frames of value k + 1; the
        // last instrument one frame of 99, which lands where it should only
        // when everything before it was stepped over rightly.
        XmInstrument first;
        for (int32_t k = 0; k < c.samples_stored; k++) {
            XmSample sample;
            sample.stored.assign(static_cast<size_t>(k + 1), 0);
            sample.stored[0] = k + 1;
            first.samples.push_back(sample);
        }
        first.sample_count = c.samples_declared;
        xm.instruments.assign(static_cast<size_t>(c.instruments_stored), XmInstrument());
        xm.instruments.front() = first;
        if (c.instruments_stored > 1) xm.instruments.back() = xm_simple_instrument({99});
        xm.instrument_count = c.instruments_declared;
        Loaded song(load_xm(xm));
        ASSERT_NE(song.song, nullptr) << c.what << ": " << song_load_error();
        EXPECT_EQ(song->channel_count, c.channel_count) << c.what;
        EXPECT_EQ(song->instrument_count, c.instrument_count) << c.what;
        const Instrument& one = song->instruments[0];
        ASSERT_EQ(one.sample_count, c.sample_count) << c.what;
        if (c.damaged) continue;
        for (int32_t k = 0; k < c.sample_count; k++) {
            const Sample* sample = one.samples[k];
            uint32_t frames = k < c.samples_stored ? static_cast<uint32_t>(k + 1) : 0;
            ASSERT_EQ(sample->length, frames) << c.what << ", sample " << k + 1;
            if (frames) {
                EXPECT_EQ(sample->data[frames - 1], (k + 1) * 256) << c.what << ", sample " << k + 1;
            }
        }
        for (int32_t k = c.sample_count; k < MAX_SAMPLES; k++) EXPECT_EQ(one.samples[k], &silent_sample) << c.what;
        if (c.instruments_stored <= MAX_INSTRUMENTS) {
            const Sample* last = song->instruments[c.instruments_stored - 1].samples[0];
            ASSERT_EQ(last->length, 1u) << c.what;
            EXPECT_EQ(last->data[0], 99 * 256) << c.what;
            EXPECT_EQ(song->bytes_missing, 0) << c.what;
        }
    }
}

// ModPlug Tracker's compressed 8-bit samples (reserved byte 0xAD): a table
// of 16 deltas, then a nibble a frame, low nibble first; each frame is the
// one before plus its nibble's delta, in 8 bits. The data takes 16 + (frames
// + 1) / 2 bytes.
TEST(Loader, CompressedSamplesDecode) {
    XmSample packed;
    packed.adpcm = true;
    const int8_t table[16] = {0, 1, 2, 4, 8, 16, 32, 64, -1, -2, -4, -8, -16, -32, -48, -64};
    std::copy(std::begin(table), std::end(table), packed.adpcm_table);
    packed.stored = {7, 7, 4, 15, 15, 0, 13}; // +64 +64 +8 -64 -64 0 -32: 64, -128 (wrapped), -120, 72, 8, 8, -24
    packed.type = 1; // forward loop over frames 2 to 6
    packed.loop_start = 2;
    packed.loop_length = 5;
    XmSample plain;
    plain.stored = {5, 5};
    XmSong xm = empty_song();
    XmInstrument instrument;
    instrument.samples = {packed, plain};
    xm.instruments = {instrument, xm_simple_instrument({-3})};
    std::vector<uint8_t> bytes = xm_bytes(xm);
    {
        Loaded song(load_bytes(bytes));
        ASSERT_NE(song.song, nullptr) << song_load_error();
        const Sample* s = song->instruments[0].samples[0];
        ASSERT_EQ(s->length, 7u);
        const int16_t frames[7] = {64, -128, -120, 72, 8, 8, -24};
        for (int32_t k = 0; k < 7; k++) EXPECT_EQ(s->data[k], frames[k] * 256) << k;
        EXPECT_EQ(s->loop_mode, LOOP_FORWARD);
        EXPECT_EQ(s->data[7], s->data[2]); // the guard at the loop end
        const Sample* after = song->instruments[0].samples[1];
        ASSERT_EQ(after->length, 2u);
        EXPECT_EQ(after->data[1], 10 * 256); // plain deltas again
        EXPECT_EQ(song->instruments[1].samples[0]->data[0], -3 * 256);
        EXPECT_EQ(song->bytes_missing, 0);
    }
    {
        // A 16-bit sample keeps its plain deltas whatever the reserved byte says.
        XmSong sixteen = empty_song();
        XmSample wide;
        wide.sixteen_bit = true;
        wide.stored = {1000, 1000};
        XmInstrument holder;
        holder.samples = {wide, plain};
        sixteen.instruments = {holder};
        std::vector<uint8_t> wide_bytes = xm_bytes(sixteen);
        size_t reserved = wide_bytes.size() - (4 + 2) - 2 * 40 + 17; // the first sample header's byte 17
        wide_bytes[reserved] = 0xAD;
        Loaded song(load_bytes(wide_bytes));
        ASSERT_NE(song.song, nullptr);
        EXPECT_EQ(song->instruments[0].samples[0]->data[1], 2000);
        EXPECT_EQ(song->instruments[0].samples[1]->data[1], 10 * 256);
    }
    {
        // Cut in its nibbles: the frames the bytes left hold (two a byte).
        XmSong alone = empty_song();
        XmInstrument holder;
        holder.samples = {packed};
        alone.instruments = {holder};
        std::vector<uint8_t> whole = xm_bytes(alone);
        std::vector<uint8_t> cut(whole.begin(), whole.end() - 2); // 16 + 2 of the 20 bytes
        Loaded song(load_bytes(cut));
        ASSERT_NE(song.song, nullptr);
        const Sample* s = song->instruments[0].samples[0];
        ASSERT_EQ(s->length, 4u);
        EXPECT_EQ(s->data[3], 72 * 256);
        EXPECT_EQ(s->loop_length, 2u); // the loop kept inside what is left
        EXPECT_EQ(song->bytes_missing, 2);
    }
}

// One property of OpenMPT's song chunk: its code as stored (reversed), its
// size and the value's low bytes (as many as the size, zeros past four).
std::string property(const char* code, uint32_t value, uint16_t size = 4) {
    std::string bytes(code, 4);
    bytes += static_cast<char>(size & 0xFF);
    bytes += static_cast<char>(size >> 8);
    for (uint16_t i = 0; i < size; i++) bytes += static_cast<char>(i < 4 ? value >> (8 * i) : 0);
    return bytes;
}

// What OpenMPT's song chunk stores about the mix, read into the song: the
// mix levels (its 0 to 2 the original mix, 3 the soft, 4 the linear and 5
// the square-root panning), the pre-amp (48 where none is stored) and the
// global volume the song starts at (0 where none is stored). A value
// OpenMPT never writes, and a property cut by the file's end, read as none;
// without mix levels the song mixes as the file reads without the chunk (a
// title padded with spaces and "FastTracker v2.00": FastTracker 2's
// square-root panning). A song without the chunk has no mix of its own.
TEST(Loader, TheMixAnOpenMPTSongStores) {
    const std::string version = property("VWSL", 0x01170248);
    struct Case {
        const char* title;
        std::string properties;
        bool cut; // the last property's value cut by the file's end
        int32_t mix_levels, preamp, global_volume;
    } cases[] = {
        {"soft panning, its pre-amp and global volume",
         version + property(".MMP", 3, 1) + property(".APS", 71) + property(".VGD", 128), false,
         OPENMPT_MIX_SOFT_PANNING, 71, 128},
        {"original mix as 0, 1 and 2", version + property(".MMP", 2, 4), false, OPENMPT_MIX_ORIGINAL, 48, 0},
        {"linear, values of two bytes", property(".MMP", 4, 2) + property(".APS", 2000, 2) + property(".VGD", 256, 2),
         false, OPENMPT_MIX_LINEAR, 2000, 256},
        {"square-root, values of eight bytes", property(".MMP", 5, 8) + property(".APS", 1, 8), false,
         OPENMPT_MIX_ROOT, 1, 0},
        {"no mix levels", version + property(".APS", 32), false, OPENMPT_MIX_ROOT, 32, 0},
        {"values never written", version + property(".MMP", 6, 1) + property(".APS", 0) + property(".VGD", 0), false,
         OPENMPT_MIX_ROOT, 48, 0},
        {"values too large", version + property(".APS", 2001) + property(".VGD", 257) + property(".MMP", 255, 1),
         false, OPENMPT_MIX_ROOT, 48, 0},
        {"a property of no bytes", property(".MMP", 3, 0) + property(".APS", 64, 0), false, OPENMPT_MIX_ROOT, 48, 0},
        {"a value cut by the file's end", version + property(".APS", 64), true, OPENMPT_MIX_ROOT, 48, 0},
        {"a size past the file's end", version + property(".MMP", 3, 0xFFFF).substr(0, 7), false, OPENMPT_MIX_ROOT,
         48, 0},
    };
    XmSong xm = song_with_sample(XmSample());
    xm.name = "a song              ";
    xm.tracker = "FastTracker v2.00   ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<uint8_t> bytes = xm_bytes(xm);
        std::string chunk = "STPM" + c.properties;
        bytes.insert(bytes.end(), chunk.begin(), chunk.end() - (c.cut ? 1 : 0));
        Loaded song(load_bytes(bytes));
        ASSERT_NE(song.song, nullptr) << song_load_error();
        EXPECT_EQ(song->tracker_kind, TRACKER_OPENMPT);
        EXPECT_EQ(song->openmpt_mix_levels, c.mix_levels);
        EXPECT_EQ(song->openmpt_preamp, c.preamp);
        EXPECT_EQ(song->openmpt_global_volume, c.global_volume);
        EXPECT_NE(song->openmpt_mix_law, nullptr);
    }
    Loaded plain(load_xm(xm));
    ASSERT_NE(plain.song, nullptr);
    EXPECT_EQ(plain->openmpt_mix_levels, OPENMPT_MIX_NONE);
    EXPECT_EQ(plain->openmpt_mix_law, nullptr);
}

TEST(Loader, OutOfRangeValuesArePlayable) {
    XmSong xm = empty_song();
    xm.restart = 1; // beyond the one order
    xm.bpm = 0;
    Loaded song(load_xm(xm));
    ASSERT_NE(song.song, nullptr);
    EXPECT_EQ(song->restart_position, 0);
    // The tempo is kept as stored; playing starts it at the lowest tempo.
    EXPECT_EQ(song->default_bpm, 0);
    mix_rate = 44100;
    song_rewind(song.song);
    EXPECT_EQ(song->bpm, 32);
}

TEST(Loader, AFileCutShortPlaysWhatItHas) {
    XmSample looped;
    looped.stored.assign(1000, 1);
    looped.type = 1;
    looped.loop_start = 500;
    looped.loop_length = 400;
    std::vector<uint8_t> bytes = xm_bytes(song_with_sample(looped));
    Loaded whole(load_bytes(bytes));
    ASSERT_NE(whole.song, nullptr);
    EXPECT_EQ(whole->bytes_missing, 0);
    // Cut in a pattern's header: the instruments' headers are gone too, so
    // only that header (9 bytes) is known to be missing.
    std::vector<uint8_t> in_patterns(bytes.begin(), bytes.begin() + 60 + 276 + 5);
    Loaded early(load_bytes(in_patterns));
    ASSERT_NE(early.song, nullptr);
    EXPECT_EQ(early->bytes_missing, 9);
    bytes.resize(bytes.size() - 300);
    Loaded cut(load_bytes(bytes));
    ASSERT_NE(cut.song, nullptr);
    EXPECT_EQ(cut->bytes_missing, 300); // counted, for the build and --check to name
    const Sample* s = cut->instruments[0].samples[0];
    EXPECT_EQ(s->length, 700u);
    EXPECT_EQ(s->loop_start, 500u);
    EXPECT_EQ(s->loop_length, 200u);
    EXPECT_EQ(s->data[699], static_cast<int16_t>(700 * 256)); // the 16-bit running sum wraps
    EXPECT_EQ(s->data[700], s->data[500]);

    XmSong missing = song_with_sample(looped);
    missing.instrument_count = 3; // two instruments are not in the file at all
    Loaded partial(load_xm(missing));
    ASSERT_NE(partial.song, nullptr);
    EXPECT_EQ(partial->instrument_count, 3);
    EXPECT_EQ(partial->instruments[0].samples[0]->length, 1000u);
    EXPECT_EQ(partial->instruments[2].sample_count, 0);
    EXPECT_EQ(partial->instruments[2].samples[0], &silent_sample);
    // Writers leave empty instruments at the end of the count out: nothing is missing.
    EXPECT_EQ(partial->bytes_missing, 0);
}

TEST(Loader, ASongInMemoryLoadsAsByNameWhateverStreamIsInstalled) {
    XmSample looped;
    looped.stored = {1, 2, 3, 4, 5, 6};
    looped.type = 2; // ping-pong
    looped.loop_start = 1;
    looped.loop_length = 3;
    XmSong xm = song_with_sample(looped);
    cell_at(xm, 0, 5, 2) = XmCell{49, 1, 0x30, 0x0F, 3};
    std::vector<uint8_t> bytes = xm_bytes(xm);
    Loaded by_name(load_bytes(bytes));
    ASSERT_NE(by_name.song, nullptr);
    set_stream_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    Loaded in_memory(song_load_from_memory(bytes.data(), bytes.size()));
    use_resource_stream();
    ASSERT_NE(in_memory.song, nullptr) << song_load_error();
    EXPECT_EQ(in_memory->channel_count, by_name->channel_count);
    EXPECT_EQ(in_memory->pattern_slots, by_name->pattern_slots);
    EXPECT_EQ(in_memory->tick_callback, by_name->tick_callback);
    const Pattern& a = in_memory->patterns[0];
    const Pattern& b = by_name->patterns[0];
    ASSERT_EQ(a.rows, b.rows);
    EXPECT_EQ(memcmp(a.cells, b.cells, sizeof(PatternCell) * a.rows * in_memory->channel_count), 0);
    const Sample* sa = in_memory->instruments[0].samples[0];
    const Sample* sb = by_name->instruments[0].samples[0];
    ASSERT_EQ(sa->length, sb->length);
    EXPECT_EQ(sa->loop_mode, LOOP_PINGPONG);
    EXPECT_EQ(memcmp(sa->data, sb->data, sizeof(int16_t) * (sa->length + 1)), 0); // with the guard frame

    // Damaged or too many bytes are refused with a reason, as by name.
    bytes[3] = 'x';
    EXPECT_EQ(song_load_from_memory(bytes.data(), bytes.size()), nullptr);
    EXPECT_STREQ(song_load_error(), "neither an Extended Module nor a MOD song");
    bytes[3] = 'e';
    // Beyond the 32-bit position the bytes read as an empty stream, never touched.
    EXPECT_EQ(song_load_from_memory(bytes.data(), static_cast<size_t>(INT32_MAX) + 1), nullptr);
    EXPECT_STREQ(song_load_error(), "neither an Extended Module nor a MOD song");
    EXPECT_EQ(song_load_from_memory(nullptr, 0), nullptr);
}

TEST(Loader, EveryCutOfAFileLoadsOrIsRefusedCleanly) {
    XmSong xm = empty_song(3);
    // One packed and one plain pattern, an envelope and two instruments with samples, so that the
    // cuts fall inside each kind of data.
    xm.patterns.resize(2);
    cell_at(xm, 0, 0, 0) = XmCell{49, 1, 0, 0, 0};
    xm.patterns[1].packed = false;
    XmInstrument instrument = xm_simple_instrument({1, 5, -3, 8}, 2, 1, 2);
    instrument.panning.points = {{0, 10}, {4, 50}};
    instrument.panning.flags = ENVELOPE_ON;
    xm.instruments = {instrument, instrument};
    std::vector<uint8_t> bytes = xm_bytes(xm);
    // Starts with an empty file and stops one byte short of the whole one.
    for (size_t size = 0; size < bytes.size(); size++) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        Song* song = load_bytes(cut);
        if (song) {
            // A song that loads from a cut file still has a pattern to play.
            EXPECT_GE(song->pattern_slots, 1);
            song_free(song);
        } else {
            // A refusal has to leave a reason, wherever the cut fell.
            EXPECT_STRNE(song_load_error(), "");
        }
    }
}

} // namespace
