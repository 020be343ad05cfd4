// Tests for recognising the tracker that saved a song: one small file per
// habit that tells the trackers apart, each expected name being the one
// openmpt123 prints on its "Tracker" line for that very file (as
// openmpt123 names it, checked by running it on each fixture).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "music/tracker.h"
#include "tools/common/xm_writer.h"

namespace {

// Exactly 20 characters, the full width of the field, trailing spaces included. The same text
// without those spaces is expected to name another tracker, so the padding matters.
const char* const FT2_FIELD = "FastTracker v2.00   ";
// Offsets into the file header: the title takes 20 bytes from 17, the tracker field 20 bytes from
// 38, and the format version follows at 58.
const size_t TITLE_AT = 17;
const size_t TRACKER_AT = 38;
const int32_t FRAMES = 8;
// The fixtures hold one empty pattern, so the first instrument follows the
// header and the pattern's 9 bytes; each instrument with a sample takes its
// header, one sample header and the sample's frames.
const size_t FIRST_INSTRUMENT = 60 + 276 + 9;
// 263 + 40 + 8 = 311 bytes, one byte for each frame. With the first instrument at 345, the second
// starts at 345 + 311 = 656.
const size_t INSTRUMENT_BYTES = 263 + 40 + FRAMES;

struct Fixture {
    XmSong song;
    std::vector<uint8_t> bytes;
};

// A song saved under the field given, its title padded with spaces as
// FastTracker 2 pads it, holding `instruments` instruments of one sample each.
XmSong song_of(const char* field, int instruments = 1) {
    // The defaults are picked so that a file looks like FastTracker 2's in every respect the cases
    // test; each case then changes one or two habits. The pattern has to stay empty, or the fixed
    // instrument offsets no longer hold.
    XmSong song;
    song.tracker = field;
    song.name = "test                ";
    XmPattern pattern;
    pattern.empty = true;
    song.patterns.push_back(pattern);
    for (int i = 0; i < instruments; i++) song.instruments.push_back(xm_simple_instrument(std::vector<int32_t>(FRAMES, 0)));
    return song;
}

// An instrument without samples, of which only the declared header size matters. The cases add it
// after the instruments with samples, so that instrument_at still finds those and the first empty
// one.
XmInstrument empty_instrument(uint32_t header_size) {
    XmInstrument instrument;
    instrument.header_size = header_size;
    return instrument;
}

// Overwrites bytes in place and does not grow the vector, so at + text.size() must lie within it.
void put_text(std::vector<uint8_t>* bytes, size_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); i++) (*bytes)[at + i] = static_cast<uint8_t>(text[i]);
}

void put32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    // Lowest byte first, as the format stores its numbers: 40 becomes 28 00 00 00 in hex.
    for (int i = 0; i < 4; i++) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void append(std::vector<uint8_t>* bytes, const std::string& text) { bytes->insert(bytes->end(), text.begin(), text.end()); }

// A chunk of ModPlug Tracker's: its id, its size and that many bytes.
std::string modplug_chunk(const char* id, const std::string& data) {
    // The id must have at least four characters, as exactly four are copied. The size is stored
    // lowest byte first, so "text" with "abc" becomes the id, 03 00 00 00 and the three letters,
    // 11 bytes in all.
    std::string chunk(id, 4);
    for (int i = 0; i < 4; i++) chunk += static_cast<char>(data.size() >> (8 * i));
    return chunk + data;
}

// OpenMPT's song properties with the version that last saved it.
std::string openmpt_song_chunk(uint32_t version) {
    std::string chunk = "STPMVWSL";
    // The two-byte size of the version that follows, 4. The length is passed explicitly because a
    // plain literal would end at the zero byte and shift the version by one.
    chunk += std::string("\x04\x00", 2);
    for (int i = 0; i < 4; i++) chunk += static_cast<char>(version >> (8 * i));
    return chunk;
}

// Holds only while the pattern is empty and each instrument before the index has exactly one
// sample of FRAMES frames. Index 1 gives 345 + 311 = 656.
size_t instrument_at(int index) { return FIRST_INSTRUMENT + static_cast<size_t>(index) * INSTRUMENT_BYTES; }
// The sample header directly follows the 263 bytes of the instrument's header, so the first one is
// at 345 + 263 = 608.
size_t sample_at(int index) { return instrument_at(index) + 263; }

// One row of the table. The file is a function rather than bytes, so it is built only when the
// test reaches the row; `what` is printed when the row fails.
struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> file;
    TrackerKind kind;
    const char* name;
};

std::vector<uint8_t> bytes_of(const XmSong& song) { return xm_bytes(song); }

std::vector<Case> cases() {
    std::vector<Case> all;
    // The functions given here run after cases() has returned, so they may capture loop variables
    // only by value. A reference to a local would dangle by then.
    auto add = [&](const char* what, std::function<std::vector<uint8_t>()> file, TrackerKind kind, const char* name) {
        all.push_back({what, std::move(file), kind, name});
    };
    // "FastTracker v2.00" in the field: the title's padding decides first.
    add("title padded with spaces", [] { return bytes_of(song_of(FT2_FIELD)); }, TRACKER_FASTTRACKER2,
        "FastTracker 2 or compatible");
    // Twenty letters fill the title, which leaves no padding to judge by. Without a zero in it the
    // title still counts as FastTracker 2's.
    add("title of twenty letters", [] {
            XmSong song = song_of(FT2_FIELD);
            song.name = "abcdefghijklmnopqrst";
            return bytes_of(song);
        }, TRACKER_FASTTRACKER2, "FastTracker 2 or compatible");
    add("title padded with zeros", [] {
            XmSong song = song_of(FT2_FIELD);
            song.name = "test";
            return bytes_of(song);
        }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    // The title keeps its trailing spaces and only its third letter becomes zero, so a zero
    // anywhere in the twenty bytes has to count, not just one at the end.
    add("a zero inside the title", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            bytes[TITLE_AT + 2] = 0;
            return bytes;
        }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    // Empty instruments: 33 bytes are FastTracker 2's, 263 with no sample
    // header size ModPlug Tracker's, any other size no one's.
    add("empty instrument of 33 bytes", [] {
            XmSong song = song_of(FT2_FIELD);
            song.instruments.push_back(empty_instrument(33));
            return bytes_of(song);
        }, TRACKER_FASTTRACKER2, "FastTracker 2 or compatible");
    // The two habits disagree here: 33 bytes speak for FastTracker 2, the zeros in the title for
    // ModPlug Tracker, and the title wins.
    add("empty instrument of 33 bytes, title padded with zeros", [] {
            XmSong song = song_of(FT2_FIELD);
            song.name = "test";
            song.instruments.push_back(empty_instrument(33));
            return bytes_of(song);
        }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    add("empty instrument of 263 bytes", [] {
            XmSong song = song_of(FT2_FIELD);
            song.instruments.push_back(empty_instrument(263));
            return bytes_of(song);
        }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    // Offset 29 of an instrument's header is the sample header size, after the size (4 bytes),
    // name (22), type (1) and sample count (2). Setting it to 40 spoils the ModPlug habit, and the
    // title's spaces do not bring FastTracker 2 back.
    add("empty instrument of 263 bytes with a sample header size", [] {
            XmSong song = song_of(FT2_FIELD);
            song.instruments.push_back(empty_instrument(263));
            std::vector<uint8_t> bytes = bytes_of(song);
            put32(&bytes, instrument_at(1) + 29, 40);
            return bytes;
        }, TRACKER_UNKNOWN, "Unknown");
    // Sizes on both sides of 33, with 262 just one short of ModPlug Tracker's 263, so that only an
    // exact match counts.
    for (uint32_t size : {29u, 40u, 262u}) {
        add("empty instrument of another size", [size] {
                XmSong song = song_of(FT2_FIELD);
                song.instruments.push_back(empty_instrument(size));
                return bytes_of(song);
            }, TRACKER_UNKNOWN, "Unknown");
    }
    // FastTracker 2 leaves one stale byte in every instrument's type field.
    add("instrument types differ", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD, 2));
            bytes[instrument_at(0) + 26] = 31;
            return bytes;
        }, TRACKER_UNKNOWN, "Unknown");
    add("instrument types differ, title padded with zeros", [] {
            XmSong song = song_of(FT2_FIELD, 2);
            song.name = "test";
            std::vector<uint8_t> bytes = bytes_of(song);
            bytes[instrument_at(0) + 26] = 31;
            return bytes;
        }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    // Both types hold 31, so it is the difference between instruments that matters and not a value
    // other than zero.
    add("instrument types alike and set", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD, 2));
            bytes[instrument_at(0) + 26] = 31;
            bytes[instrument_at(1) + 26] = 31;
            return bytes;
        }, TRACKER_FASTTRACKER2, "FastTracker 2 or compatible");
    // Stale bytes where ModPlug Tracker writes zeros.
    add("sample's reserved byte set", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            bytes[sample_at(0) + 17] = 5;
            return bytes;
        }, TRACKER_FASTTRACKER2, "FastTracker 2 or compatible");
    add("sample's reserved byte set, title padded with zeros", [] {
            XmSong song = song_of(FT2_FIELD);
            song.name = "test";
            std::vector<uint8_t> bytes = bytes_of(song);
            bytes[sample_at(0) + 17] = 5;
            return bytes;
        }, TRACKER_UNKNOWN, "Unknown");
    // These offsets lie in the reserved tail of the instrument's header, which ends at 263. One
    // byte set there is enough to rule out ModPlug Tracker.
    for (size_t offset : {241u, 244u, 247u}) {
        add("instrument's reserved byte set, title padded with zeros", [offset] {
                XmSong song = song_of(FT2_FIELD);
                song.name = "test";
                std::vector<uint8_t> bytes = bytes_of(song);
                bytes[instrument_at(0) + offset] = 1;
                return bytes;
            }, TRACKER_UNKNOWN, "Unknown");
    }
    // The exception among the reserved bytes: 244 and 247 rule ModPlug Tracker out, while 245 must
    // be ignored. A check over the whole range would fail here.
    add("instrument's byte 245 set, title padded with zeros", [] {
            XmSong song = song_of(FT2_FIELD);
            song.name = "test";
            std::vector<uint8_t> bytes = bytes_of(song);
            bytes[instrument_at(0) + 245] = 1;
            return bytes;
        }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    // The empty instrument of 263 bytes outweighs the stale byte, unlike the title's zeros, which
    // that byte cancels.
    add("sample's reserved byte set beside an empty instrument of 263 bytes", [] {
            XmSong song = song_of(FT2_FIELD);
            song.instruments.push_back(empty_instrument(263));
            std::vector<uint8_t> bytes = bytes_of(song);
            bytes[sample_at(0) + 17] = 5;
            return bytes;
        }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    // ModPlug Tracker's chunks after the samples.
    for (const char* id : {"text", "MIDI", "PNAM", "CNAM"}) {
        add("a ModPlug chunk", [id] {
                std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
                append(&bytes, modplug_chunk(id, "abc"));
                return bytes;
            }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    }
    add("a text chunk and the sample's reserved byte set", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            bytes[sample_at(0) + 17] = 5;
            append(&bytes, modplug_chunk("text", "abc"));
            return bytes;
        }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    // Bytes after the samples are no evidence in themselves: an unknown id with a size of 0 leaves
    // the answer as it was.
    add("a chunk of no tracker's", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            append(&bytes, modplug_chunk("abcd", ""));
            return bytes;
        }, TRACKER_FASTTRACKER2, "FastTracker 2 or compatible");
    // A header size that belongs to no tracker stays decisive even beside a ModPlug chunk, which
    // does outweigh a stale reserved byte.
    add("a text chunk beside an empty instrument of 29 bytes", [] {
            XmSong song = song_of(FT2_FIELD);
            song.instruments.push_back(empty_instrument(29));
            std::vector<uint8_t> bytes = bytes_of(song);
            append(&bytes, modplug_chunk("text", "abc"));
            return bytes;
        }, TRACKER_UNKNOWN, "Unknown");
    // ModPlug Tracker 1.09 saves loops with both loop bits set.
    add("loop type 3, title padded with zeros", [] {
            XmSong song = song_of(FT2_FIELD);
            song.name = "test";
            song.instruments[0].samples[0].type = 3;
            song.instruments[0].samples[0].loop_length = FRAMES;
            return bytes_of(song);
        }, TRACKER_MODPLUG_OLD, "ModPlug Tracker 1.09");
    add("loop type 3 beside an empty instrument of 263 bytes", [] {
            XmSong song = song_of(FT2_FIELD);
            song.instruments[0].samples[0].type = 3;
            song.instruments[0].samples[0].loop_length = FRAMES;
            song.instruments.push_back(empty_instrument(263));
            return bytes_of(song);
        }, TRACKER_MODPLUG_OLD, "ModPlug Tracker 1.09");
    add("loop type 3, title padded with spaces", [] {
            XmSong song = song_of(FT2_FIELD);
            song.instruments[0].samples[0].type = 3;
            song.instruments[0].samples[0].loop_length = FRAMES;
            return bytes_of(song);
        }, TRACKER_FASTTRACKER2, "FastTracker 2 or compatible");
    // Files cut short: an instrument header read as if zeros followed.
    add("declares an instrument the file lacks", [] {
            XmSong song = song_of(FT2_FIELD);
            song.instrument_count = 2;
            return bytes_of(song);
        }, TRACKER_UNKNOWN, "Unknown");
    // Three of the size's four bytes remain, 656 + 3 = 659 bytes in all. A partial size is not
    // filled up with zeros, so this ends like the missing instrument above.
    add("cut inside the size of an instrument's header", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD, 2));
            bytes.resize(instrument_at(1) + 3);
            return bytes;
        }, TRACKER_UNKNOWN, "Unknown");
    // With all four bytes the size reads 263, and the zeros assumed after it give no samples and a
    // sample header size of 0. That is just what ModPlug Tracker's empty instrument looks like.
    add("cut after the size of an instrument's header", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD, 2));
            bytes.resize(instrument_at(1) + 4);
            return bytes;
        }, TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    // 28 bytes reach through offset 27, the low byte of the sample count. The count reads 1 with a
    // zero high byte, so the instrument is not an empty one and the ModPlug habit does not apply.
    add("cut after the sample count's first byte", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD, 2));
            bytes.resize(instrument_at(1) + 28);
            return bytes;
        }, TRACKER_FASTTRACKER2, "FastTracker 2 or compatible");
    // Leaves 5 of the last sample's 8 frames. Missing frames do not affect the answer, as the
    // headers are whole.
    add("cut inside a sample's frames", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            bytes.resize(bytes.size() - 3);
            return bytes;
        }, TRACKER_FASTTRACKER2, "FastTracker 2 or compatible");
    add("version 1.03", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            // Offset 58 is the low byte of the format version, right after the tracker field (38 +
            // 20).
            bytes[58] = 0x03;
            return bytes;
        }, TRACKER_UNKNOWN, "Unknown");
    // OpenMPT's chunks name it whatever its field says.
    add("OpenMPT's song chunk", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            append(&bytes, openmpt_song_chunk(0x01170248));
            return bytes;
        }, TRACKER_OPENMPT, "OpenMPT 1.17.02.48");
    // The song chunk comes 11 bytes after the samples, behind the text chunk, and must still be
    // found. It also outweighs two signs of ModPlug Tracker, the zeros in the title and the text
    // chunk.
    add("OpenMPT's song chunk after a text chunk", [] {
            XmSong song = song_of(FT2_FIELD);
            song.name = "test";
            std::vector<uint8_t> bytes = bytes_of(song);
            append(&bytes, modplug_chunk("text", "abc") + openmpt_song_chunk(0x01170248));
            return bytes;
        }, TRACKER_OPENMPT, "OpenMPT 1.17.02.48");
    // When the last two parts are both zero they are left out of the name, so 0x01200000 is 1.20
    // and not 1.20.00.00.
    add("OpenMPT's song chunk, a version of two parts", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            append(&bytes, openmpt_song_chunk(0x01200000));
            return bytes;
        }, TRACKER_OPENMPT, "OpenMPT 1.20");
    // A version below 1.17 is named as 1.17, the same name that a chunk without a version gets in
    // the next case.
    add("OpenMPT's song chunk, a version before its chunks", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            append(&bytes, openmpt_song_chunk(0x01160000));
            return bytes;
        }, TRACKER_OPENMPT, "OpenMPT 1.17");
    add("OpenMPT's instrument chunk alone", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(FT2_FIELD));
            append(&bytes, "XTPM");
            return bytes;
        }, TRACKER_OPENMPT, "OpenMPT 1.17");
    // Chunks that hold no version leave it to a field that names OpenMPT.
    add("OpenMPT's instrument chunk alone, OpenMPT's field", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of("OpenMPT 1.19        "));
            append(&bytes, "XTPM");
            return bytes;
        }, TRACKER_OPENMPT, "OpenMPT 1.19");
    add("OpenMPT's song chunk without a version, a field of four parts", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of("OpenMPT 1.26.12.00  "));
            append(&bytes, "STPM");
            return bytes;
        }, TRACKER_OPENMPT, "OpenMPT 1.26.12.00");
    // Only OpenMPT's chunks override a field that names another tracker. The next case shows that
    // a ModPlug chunk does not.
    add("OpenMPT's song chunk in a MilkyTracker file", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of("MilkyTracker        "));
            append(&bytes, openmpt_song_chunk(0x01170248));
            return bytes;
        }, TRACKER_OPENMPT, "OpenMPT 1.17.02.48");
    add("a text chunk in a MilkyTracker file", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of("MilkyTracker        "));
            append(&bytes, modplug_chunk("text", "abc"));
            return bytes;
        }, TRACKER_MILKYTRACKER, "MilkyTracker");
    // Any other field: its own text.
    struct Field {
        const char* field;
        TrackerKind kind;
        const char* name;
    };
    const Field fields[] = {
        {"OpenMPT 1.26.12.00  ", TRACKER_OPENMPT, "OpenMPT 1.26.12.00"},
        {"OpenMPT 1.27.00.00", TRACKER_OPENMPT, "OpenMPT 1.27"},
        {"OpenMPT  1.28.00.00", TRACKER_OPENMPT, "OpenMPT 1.28"},
        {"OpenMPT 1.27.00.01", TRACKER_OPENMPT, "OpenMPT 1.27.00.01"},
        {"MilkyTracker        ", TRACKER_MILKYTRACKER, "MilkyTracker"},
        {"MilkyTracker 1.00", TRACKER_MILKYTRACKER, "MilkyTracker 1.00"},
        {"MadTracker 2.0", TRACKER_MADTRACKER, "MadTracker 2.0"},
        {"Sk@le Tracker", TRACKER_SKALE, "Sk@le Tracker"},
        {"Skale Tracker", TRACKER_SKALE, "Skale Tracker"},
        {"MOD2XM 1.0", TRACKER_MOD2XM, "MOD2XM 1.0"},
        {"Converted by MID2XM", TRACKER_CONVERTER, "Converted by MID2XM"},
        {"..converted..", TRACKER_CONVERTER, "..converted.."},
        {"ModPlug Tracker 1.16", TRACKER_MODPLUG, "ModPlug Tracker 1.16"},
        {"FastTracker v 2.00  ", TRACKER_MODPLUG_OLD, "ModPlug Tracker 1.0 beta"},
        {"FastTracker v2.00", TRACKER_OTHER, "FastTracker v2.00"},
        {"Protracker", TRACKER_OTHER, "Protracker"},
        {"  abc  ", TRACKER_OTHER, "  abc"},
        {"ab\t", TRACKER_OTHER, "ab\t"},
        {"ab\r", TRACKER_OTHER, "ab\r"},
        {"a\nb\n", TRACKER_OTHER, "a\nb"},
        {"ab\n\n", TRACKER_OTHER, "ab\n"},
        {"ab\x7f\xff", TRACKER_OTHER, "ab\u2302\u00A0"},
        {"                    ", TRACKER_UNKNOWN, "Unknown"},
        {"", TRACKER_UNKNOWN, "Unknown"},
    };
    // The lambda copies the row because the array is gone when the function runs; the pointers in
    // it stay valid, as they lead to string literals.
    for (const Field& field : fields)
        add(field.field, [field] { return bytes_of(song_of(field.field)); }, field.kind, field.name);
    // A zero inside the field reads as a space; the field's other bytes are
    // code page 437.
    add("zeros inside the field", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(nullptr));
            // The length of 20 carries the zeros along and fills the field exactly. The literal is
            // split before "e" because the hex escape would otherwise take that letter as a
            // further digit.
            put_text(&bytes, TRACKER_AT, std::string("MadTracker 2.0\0:\x83\x99" "e\0\0\0\0", 20));
            return bytes;
        }, TRACKER_MADTRACKER, "MadTracker 2.0 :\u00E2\u00D6e");
    // Once its zeros read as spaces the field is blank, and so it ends like the empty one.
    add("a field of one space and zeros", [] {
            std::vector<uint8_t> bytes = bytes_of(song_of(" "));
            return bytes;
        }, TRACKER_UNKNOWN, "Unknown");
    return all;
}

TEST(Tracker, EachHabitNamesTheTrackerAsTheReferenceDoes) {
    for (const Case& one : cases()) {
        std::vector<uint8_t> file = one.file();
        // Name and kind are compared separately, since one kind covers several names and a right
        // name could still come with a wrong kind.
        Tracker tracker = tracker_of(file.data(), file.size());
        EXPECT_EQ(tracker.name, one.name) << one.what;
        EXPECT_EQ(tracker.kind, one.kind) << one.what << ": " << tracker_kind_name(tracker.kind);
    }
}

TEST(Tracker, OpenMptKeepsItsVersion) {
    std::vector<uint8_t> file = bytes_of(song_of(FT2_FIELD));
    append(&file, openmpt_song_chunk(0x01170248));
    EXPECT_EQ(tracker_of(file.data(), file.size()).version, 0x01170248u);
    file = bytes_of(song_of("OpenMPT 1.26.12.00  "));
    EXPECT_EQ(tracker_of(file.data(), file.size()).version, 0x01261200u);
    file = bytes_of(song_of("MilkyTracker        "));
    EXPECT_EQ(tracker_of(file.data(), file.size()).version, 0u);
}

// Every cut of a song with patterns, instruments and chunks reads inside the
// bytes it is given (the sanitizer builds would see a read past them).
TEST(Tracker, FilesCutAnywhereAreReadSafely) {
    // The file takes in as many parsing paths as it can: a pattern that is not empty, two
    // instruments with samples, an empty one, and three kinds of chunk at the end. The cuts then
    // fall inside each of them.
    XmSong song = song_of(FT2_FIELD, 2);
    song.instruments.push_back(empty_instrument(263));
    song.patterns[0].empty = false;
    std::vector<uint8_t> whole = bytes_of(song);
    append(&whole, modplug_chunk("text", "abc") + "XTPM" + openmpt_song_chunk(0x01170248));
    for (size_t size = 0; size <= whole.size(); size++) {
        // Each cut is copied to a vector of its own, so its end is the end of the allocation and a
        // read beyond it is one the sanitizer can see. The loop runs from no bytes at all up to
        // the whole file.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        Tracker tracker = tracker_of(cut.data(), cut.size());
        EXPECT_FALSE(tracker.name.empty()) << size;
    }
    EXPECT_EQ(tracker_of(nullptr, 0).name, "Unknown");
    // Another format is no song of any XM tracker.
    std::vector<uint8_t> other = bytes_of(song_of("MilkyTracker        "));
    // Changes the first letter of the signature to lower case. The tracker field still names
    // MilkyTracker, so this shows that the signature is compared exactly and comes before the
    // field.
    other[0] = 'e';
    EXPECT_EQ(tracker_of(other.data(), other.size()).kind, TRACKER_UNKNOWN);
}

} // namespace
