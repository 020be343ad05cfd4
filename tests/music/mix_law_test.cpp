// Tests for the mix laws of the trackers that save songs: the tracker read
// from a song's header and the law it plays by, and the level one voice at full volume
// plays at in complete mode for each kind, worked by hand from its law.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "music_fixture.h"
#include "music/profile_trackers.h"
#include "music/stream.h"

namespace {

// The first 60 bytes of a file: the title and the tracker's name as given,
// each padded to 20 bytes with pad.
std::vector<uint8_t> names(const std::string& title, char title_pad, const std::string& tracker, char tracker_pad) {
    std::vector<uint8_t> bytes(60, 0);
    memcpy(bytes.data(), "Extended Module: ", 17);
    for (size_t i = 0; i < 20; i++) {
        bytes[17 + i] = static_cast<uint8_t>(i < title.size() ? title[i] : title_pad);
        bytes[38 + i] = static_cast<uint8_t>(i < tracker.size() ? tracker[i] : tracker_pad);
    }
    bytes[37] = 0x1A;
    bytes[58] = 0x04;
    bytes[59] = 0x01;
    return bytes;
}

// FastTracker 2's field, padded with spaces as it writes it (a field padded
// with zeros names another tracker of that name).
const char* const FT2_FIELD = "FastTracker v2.00   ";

// The laws by their panning and master level.
enum Law { ROOT_3_8, LINEAR_3_8, MODPLUG_BY_CHANNELS };

Law law_of(const MixLaw* law) {
    if (law->amplification_by_channels) return MODPLUG_BY_CHANNELS;
    return law->panning == PANNING_ROOT ? ROOT_3_8 : LINEAR_3_8;
}

// A header alone (no patterns, no instruments): the recogniser reads the
// tracker from its field, a "FastTracker v2.00" one by how the title is
// padded; the law follows from the tracker it names.
TEST(TrackerKind, FromTheTitleAndTheTrackersName) {
    struct Case {
        const char* title;
        char title_pad;
        const char* tracker;
        char tracker_pad;
        TrackerKind kind;
        Law law;
    } cases[] = {
        {"a song", ' ', "FastTracker v2.00", ' ', TRACKER_FASTTRACKER2, ROOT_3_8},
        {"", ' ', "FastTracker v2.00", ' ', TRACKER_FASTTRACKER2, ROOT_3_8},
        // ModPlug Tracker saves as FastTracker, its title padded with zeros.
        {"a song", '\0', "FastTracker v2.00", ' ', TRACKER_MODPLUG, MODPLUG_BY_CHANNELS},
        {"", '\0', "FastTracker v2.00", ' ', TRACKER_MODPLUG, MODPLUG_BY_CHANNELS},
        {"a song", '\0', "FastTracker v 2.00", ' ', TRACKER_MODPLUG_OLD, MODPLUG_BY_CHANNELS},
        {"a song", '\0', "ModPlug Tracker 1.16", '\0', TRACKER_MODPLUG, MODPLUG_BY_CHANNELS},
        {"a song", '\0', "OpenMPT 1.26.12.00", ' ', TRACKER_OPENMPT, ROOT_3_8},
        {"a song", '\0', "OpenMPT 1.23.00.00", ' ', TRACKER_OPENMPT, ROOT_3_8},
        {"a song", '\0', "OpenMPT 1.23", ' ', TRACKER_OPENMPT, ROOT_3_8},
        {"a song", '\0', "OpenMPT 1.22.07.00", ' ', TRACKER_OPENMPT, LINEAR_3_8},
        {"a song", '\0', "OpenMPT 1.17.02.48", ' ', TRACKER_OPENMPT, LINEAR_3_8},
        {"a song", '\0', "OpenMPT 1.17", ' ', TRACKER_OPENMPT, LINEAR_3_8},
        {"a song", '\0', "OpenMPT", ' ', TRACKER_OTHER, LINEAR_3_8},
        {"a song", ' ', "MilkyTracker", ' ', TRACKER_MILKYTRACKER, LINEAR_3_8},
        {"a song", ' ', "MilkyTracker 1.00.00", ' ', TRACKER_MILKYTRACKER, ROOT_3_8},
        {"a song", ' ', "MilkyTracker beta", ' ', TRACKER_MILKYTRACKER, LINEAR_3_8},
        {"a song", '\0', "FastTracker v2.00", '\0', TRACKER_OTHER, LINEAR_3_8},
        {"a song", '\0', "MadTracker 2.0", '\0', TRACKER_MADTRACKER, LINEAR_3_8},
        {"a song", '\0', "Sk@le Tracker", '\0', TRACKER_SKALE, LINEAR_3_8},
        {"a song", '\0', "MOD2XM 1.0", '\0', TRACKER_MOD2XM, LINEAR_3_8},
        {"a song", '\0', "Converted by MID2XM", '\0', TRACKER_CONVERTER, LINEAR_3_8},
        {"a song", '\0', "..converted..", '\0', TRACKER_CONVERTER, LINEAR_3_8},
        {"a song", '\0', "Protracker", '\0', TRACKER_OTHER, LINEAR_3_8},
        {"a song", '\0', "", '\0', TRACKER_UNKNOWN, LINEAR_3_8},
        {"a song", ' ', "", ' ', TRACKER_UNKNOWN, LINEAR_3_8},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = names(c.title, c.title_pad, c.tracker, c.tracker_pad);
        Tracker tracker = tracker_of(bytes.data(), bytes.size());
        EXPECT_EQ(tracker.kind, c.kind) << c.tracker << " / " << c.title << ": " << tracker.name;
        EXPECT_EQ(law_of(tracker_mix_law(tracker.kind, tracker.version, tracker.name.c_str())), c.law)
            << c.tracker << " / " << c.title << ": " << tracker.name;
    }
    // A header cut short reads as zeros past its end; none at all names no tracker.
    std::vector<uint8_t> bytes = names("a song", ' ', "FastTracker v2.00", ' ');
    EXPECT_EQ(tracker_of(bytes.data(), 45).kind, TRACKER_OTHER);
    EXPECT_EQ(tracker_of(nullptr, 0).kind, TRACKER_UNKNOWN);
    EXPECT_EQ(law_of(tracker_mix_law(TRACKER_UNKNOWN, 0, nullptr)), LINEAR_3_8);
    EXPECT_EQ(law_of(tracker_mix_law(TRACKER_MILKYTRACKER, 0, nullptr)), LINEAR_3_8);
    EXPECT_EQ(law_of(tracker_mix_law(TRACKER_OPENMPT, 0, nullptr)), ROOT_3_8);
}

// One voice at full volume (sample, channel and global volume 64) of a
// looped 16-bit sample holding 16384 throughout, panned at panning, in a song
// of channels channels saved under the title and tracker given (null: blank).
XmSong one_voice(const char* title, const char* tracker, uint16_t channels, uint8_t panning) {
    XmSong xm = empty_song(channels);
    xm.name = title;
    xm.tracker = tracker;
    XmSample sample;
    sample.sixteen_bit = true;
    sample.stored.assign(256, 0);
    sample.stored[0] = 16384;
    sample.type = 1;
    sample.loop_length = 256;
    sample.panning = panning;
    XmInstrument instrument;
    instrument.samples.push_back(sample);
    xm.instruments.push_back(instrument);
    XmCell& cell = cell_at(xm, 0, 0, 0);
    cell.note = 49;
    cell.instrument = 1;
    return xm;
}

// The last frame of the song's first three blocks (the volume ramp long
// over), in the mode given.
std::pair<int32_t, int32_t> steady_frame(const std::vector<uint8_t>& bytes, int32_t mode) {
    Song* song = load_bytes(bytes);
    if (!song || !music_render_open(44100)) {
        ADD_FAILURE() << "the song does not load";
        song_free(song);
        return {-1, -1};
    }
    song_set_mode(song, mode);
    EXPECT_TRUE(song_render_start(song, 0));
    std::vector<float> floats(size_t(music_block_length()) * 2);
    std::vector<int16_t> block(floats.size());
    for (int32_t b = 0; b < 3; b++) EXPECT_TRUE(song_render_block(floats.data(), block.data()));
    song_free(song);
    return {block[block.size() - 2], block[block.size() - 1]};
}

std::pair<int32_t, int32_t> steady_frame(const XmSong& xm, int32_t mode) { return steady_frame(xm_bytes(xm), mode); }

// OpenMPT's song chunk holding the version 1.17.02.48, the mix levels as
// stored (-1: none), the pre-amp and the global volume (0: none).
std::string song_chunk(int32_t mix_levels, uint32_t preamp, uint32_t global_volume) {
    auto property = [](const char* code, uint32_t value) {
        std::string bytes(code, 4);
        bytes += std::string("\x04\x00", 2);
        for (int32_t i = 0; i < 4; i++) bytes += static_cast<char>(value >> (8 * i));
        return bytes;
    };
    std::string chunk = "STPM" + property("VWSL", 0x01170248);
    if (mix_levels >= 0) chunk += property(".MMP", static_cast<uint32_t>(mix_levels));
    if (preamp) chunk += property(".APS", preamp);
    if (global_volume) chunk += property(".VGD", global_volume);
    return chunk;
}

// The level of one voice at full volume in a song whose OpenMPT chunk
// stores its mix, by hand as below: the voice's volume is 255 x the
// amplification (16.16) x the global volume / 64, rounded down.
// - the soft panning (3) at the pre-amp 71: 71 x 512 = 36352, 141; each
//   side twice its share, at most all: (141 x 256 + 128) / 256 = 141 in
//   the middle (9059), at 64 the right (141 x 128 + 128) / 256 = 71 (4562);
// - the linear panning (4) at the pre-amp 32: 16384, 63 on the left (4048);
// - the square-root panning (5) at 96: 49152, 191; (191 x 46340 + 32768)
//   >> 16 = 135 in the middle (8674);
// - the original mix (0) at 100 and 6 channels: 100 x 64 / 28 = 228, x 128
//   = 29184, 113 (7260);
// - the global volume 128 of 256 plays as 32 of 64: 5 at 48 panned left,
//   255 x 24576 x 32 / 64 / 65536 = 47 (3020); Gxx sets it as ever;
// - without mix levels as the file without the chunk: FastTracker 2's
//   square-root panning at 48 x the pre-amp 24 / 48: 12288, 47, (47 x
//   46340 + 32768) >> 16 = 33 in the middle (2120).
TEST(MixLaw, TheMixAnOpenMPTSongStores) {
    struct Case {
        const char* title;
        uint16_t channels;
        uint8_t panning;
        int32_t mix_levels;
        uint32_t preamp, global_volume;
        int32_t left, right;
    } cases[] = {
        {"soft panning, middle", 4, 128, 3, 71, 0, 9059, 9059},
        {"soft panning, left of the middle", 4, 64, 3, 71, 0, 9059, 4562},
        {"linear panning", 4, 0, 4, 32, 0, 4048, 0},
        {"square-root panning", 4, 128, 5, 96, 0, 8674, 8674},
        {"original mix", 6, 0, 0, 100, 0, 7260, 0},
        {"global volume", 4, 0, 5, 48, 128, 3020, 0},
        {"no mix levels", 4, 128, -1, 24, 0, 2120, 2120},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = xm_bytes(one_voice("song                ", FT2_FIELD, c.channels, c.panning));
        std::string chunk = song_chunk(c.mix_levels, c.preamp, c.global_volume);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        auto frame = steady_frame(bytes, PLAY_COMPLETE);
        EXPECT_EQ(frame.first, c.left) << c.title;
        EXPECT_EQ(frame.second, c.right) << c.title;
        // The default mode plays it by its own law, whatever the chunk stores.
        EXPECT_EQ(steady_frame(bytes, PLAY_DEFAULT),
                  steady_frame(one_voice("song                ", FT2_FIELD, c.channels, c.panning), PLAY_DEFAULT))
            << c.title;
    }
    // The original mix at the pre-amp 48 is ModPlug Tracker's level for
    // every channel count.
    MixLaw law;
    const MixLaw* modplug = tracker_mix_law(TRACKER_MODPLUG, 0, nullptr);
    for (int32_t channels = 1; channels <= MAX_CHANNELS; channels++) {
        openmpt_mix_law(OPENMPT_MIX_ORIGINAL, 48, channels, &law);
        EXPECT_EQ(mix_law_amplification(law, channels), mix_law_amplification(*modplug, channels)) << channels;
    }
}

// The rules an OpenMPT song plays by follow its chunk's flags of play
// behaviour ("MSF."): without compatible play, ModPlug Tracker's (Kxx,
// finetune and arpeggio among them, its own effect functions); 1.17 reads
// no flag and always plays so; from 1.18 the flag's first bit asks for the
// format's rules, and from 1.26 only flags past its first two bytes (the
// play behaviours one by one) do. With compatible play before 1.23 a
// sample's finetune plays as stored. A song without the chunk plays by the
// format's rules as its field names the version.
TEST(MixLaw, TheRulesAnOpenMPTSongsFlagsAskFor) {
    struct Case {
        const char* title;
        uint32_t version; // 0: no chunk, the field's "OpenMPT 1.19"
        std::string flags; // the flags' bytes; empty: none stored
        bool modplug_rules, exact_finetune;
    } cases[] = {
        {"1.17, compatible", 0x01170248, std::string("\x01\x00", 2), true, true},
        {"1.17, no flags", 0x01170248, "", true, true},
        {"1.18, compatible", 0x01180000, std::string("\x01\x00", 2), false, true},
        {"1.19, not compatible", 0x01190400, std::string("\x00\x00", 2), true, true},
        {"1.19, no flags", 0x01190400, "", true, true},
        {"1.22, compatible", 0x01220700, std::string("\x01\x00", 2), false, true},
        {"1.23, compatible", 0x01230000, std::string("\x01\x00", 2), false, false},
        {"1.26, the first bit alone", 0x01261200, std::string("\x01\x00", 2), true, true},
        {"1.26, behaviours listed", 0x01261200, std::string("\x01\x07\x02\x00", 4), false, false},
        {"1.26, behaviours listed, none set", 0x01261200, std::string("\x01\x00\x00\x00", 4), true, true},
        {"no chunk", 0, "", false, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = xm_bytes(one_voice("song                ", c.version ? FT2_FIELD : "OpenMPT 1.19", 4, 128));
        if (c.version) {
            std::string chunk = song_chunk(5, 0, 0);
            for (int32_t i = 0; i < 4; i++) chunk[10 + i] = static_cast<char>(c.version >> (8 * i));
            if (!c.flags.empty()) {
                chunk += ".FSM";
                chunk += static_cast<char>(c.flags.size());
                chunk += '\0';
                chunk += c.flags;
            }
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        }
        Song* song = load_bytes(bytes);
        ASSERT_NE(song, nullptr) << c.title;
        ASSERT_TRUE(music_render_open(44100));
        song_set_mode(song, PLAY_COMPLETE);
        EXPECT_TRUE(song_render_start(song, 0));
        EXPECT_STREQ(song->profile->name, "openmpt") << c.title;
        EXPECT_EQ(song->profile->own_effects != nullptr, c.modplug_rules) << c.title;
        EXPECT_EQ(song->profile->quirks.exact_finetune, c.exact_finetune) << c.title;
        song_free(song);
    }
}

// The law's level by hand: the voice's volume is 255 x the amplification
// (16.16) rounded down; each side's share of it is rounded to the nearest,
// root_gain(256 - p) and root_gain(p) / 65536 for the square root (46340 at
// 128), (256 - p) / 256 and p / 256 for the linear; the mix plays 16384 x the
// side's volume / 255, rounded.
TEST(MixLaw, OneFullVoicesLevelForEachKindOfTracker) {
    struct Case {
        const char* title;
        const char* tracker;
        uint16_t channels;
        uint8_t panning;
        int32_t left, right;
    } cases[] = {
        // FastTracker 2: 3/8, 255 x 24576 / 65536 = 95.6 -> 95, the square
        // root panning: 95 x 46340 / 65536 = 67.2 -> 67 in the middle.
        {nullptr, FT2_FIELD, 8, 0, 6104, 0},      // 16384 x 95 / 255
        {nullptr, FT2_FIELD, 8, 128, 4305, 4305}, // 16384 x 67 / 255
        {nullptr, FT2_FIELD, 32, 128, 4305, 4305}, // whatever the count
        {"song", "OpenMPT 1.26.12.00", 8, 128, 4305, 4305},
        // The linear panning at 3/8: (95 x 128 + 128) / 256 = 48 in the middle.
        {nullptr, "MilkyTracker", 8, 0, 6104, 0},
        {nullptr, "MilkyTracker", 8, 128, 3084, 3084}, // 16384 x 48 / 255
        {"song", "MadTracker 2.0", 8, 128, 3084, 3084},
        {"song", "OpenMPT 1.20.04.00", 8, 128, 3084, 3084},
        {"song", "MOD2XM 1.0", 4, 128, 3084, 3084},
        {"song", nullptr, 4, 128, 3084, 3084},
        // ModPlug Tracker: by the channel count. 4: 1/4, 255 / 4 = 63.75 ->
        // 63; 8: 12288, 47.8 -> 47, (47 x 128 + 128) / 256 = 24 in the
        // middle; 32: 8320, 32.4 -> 32.
        {"song", FT2_FIELD, 4, 0, 4048, 0},      // 16384 x 63 / 255
        {"song", FT2_FIELD, 8, 0, 3020, 0},      // 16384 x 47 / 255
        {"song", FT2_FIELD, 8, 128, 1542, 1542}, // 16384 x 24 / 255
        {"song", FT2_FIELD, 32, 0, 2056, 0},     // 16384 x 32 / 255
    };
    for (const Case& c : cases) {
        auto frame = steady_frame(one_voice(c.title, c.tracker, c.channels, c.panning), PLAY_COMPLETE);
        EXPECT_EQ(frame.first, c.left) << (c.tracker ? c.tracker : "(blank)") << ", " << c.channels << " channels, panning "
                                       << int(c.panning);
        EXPECT_EQ(frame.second, c.right) << (c.tracker ? c.tracker : "(blank)") << ", " << c.channels
                                         << " channels, panning " << int(c.panning);
    }
}

// A profile forced by name: a kind of tracker plays complete mode by that
// kind's law (as it plays today: no version or name of the song's own), a
// registered profile by its mode with the song's own law; any other name
// changes nothing. The FastTracker 2 song of 8 channels, panned left:
// ModPlug's 47 -> 3020; FastTracker 2's 95 -> 6104; the default mode's 8160
// on the right.
TEST(MixLaw, AProfileForcedByName) {
    struct Case {
        const char* name;
        bool known;
        int32_t left, right;
    } cases[] = {
        {"modplug", true, 3020, 0},
        {"modplug-old", true, 3020, 0},
        {"fasttracker2", true, 6104, 0},
        {"complete", true, 6104, 0},
        {"default", true, 0, 8160},
        {"ModPlug", false, 0, 8160},
        {"", false, 0, 8160},
        {nullptr, false, 0, 8160},
    };
    for (const Case& c : cases) {
        Song* song = load_xm(one_voice(nullptr, FT2_FIELD, 8, 0));
        ASSERT_TRUE(song && music_render_open(44100));
        EXPECT_EQ(song_set_profile(song, c.name), c.known) << (c.name ? c.name : "(null)");
        EXPECT_TRUE(song_render_start(song, 0));
        std::vector<float> floats(size_t(music_block_length()) * 2);
        std::vector<int16_t> block(floats.size());
        for (int32_t b = 0; b < 3; b++) EXPECT_TRUE(song_render_block(floats.data(), block.data()));
        EXPECT_EQ(block[block.size() - 2], c.left) << (c.name ? c.name : "(null)");
        EXPECT_EQ(block[block.size() - 1], c.right) << (c.name ? c.name : "(null)");
        song_free(song);
    }
    // The song's own law comes back with complete mode, and with it the
    // profile of the tracker that saved it.
    Song* song = load_xm(one_voice("song", FT2_FIELD, 8, 0));
    ASSERT_TRUE(song);
    EXPECT_TRUE(song_set_profile(song, "fasttracker2"));
    EXPECT_STREQ(song_law_tracker_name(song), "fasttracker2");
    EXPECT_TRUE(song_set_profile(song, "complete"));
    EXPECT_STREQ(song_law_tracker_name(song), "modplug");
    EXPECT_STREQ(song_profile_name(song), "modplug");
    EXPECT_STREQ(song->tracker_name, "ModPlug Tracker 1.10 - 1.16");
    song_free(song);
}

// Stream operations of the test's own, reading the same embedded bytes as
// the resource stream but not through its functions: the loader reads the
// whole file through them to recognise the tracker.
void* own_open(const char* name) { return resource_open(name); }
void own_close(void* handle) { resource_close(handle); }
void own_read(void* destination, int32_t count, void* handle) { resource_read(destination, count, handle); }
void own_seek(void* handle, int32_t offset, int32_t mode) { resource_seek(handle, offset, mode); }
int32_t own_tell(void* handle) { return resource_tell(handle); }

// The tracker is recognised from the whole file, whatever stream it is
// read through: the early OpenMPT that saves as "FastTracker v2.00" with a
// title padded with zeros (as ModPlug Tracker does) is told apart by the
// chunk after its samples that holds its version, 1.17.02.48. A chunk that
// stores no mix levels plays as the file reads without it: ModPlug's level
// (24 in the middle: 1542); one that stores them plays by them (5, the
// square-root panning at 3/8: 4305).
TEST(MixLaw, TheTrackerFromTheWholeFile) {
    std::vector<uint8_t> modplug = xm_bytes(one_voice("song", FT2_FIELD, 8, 128));
    std::vector<uint8_t> openmpt = modplug;
    const char chunk[] = "STPMVWSL\x04\x00\x48\x02\x17\x01";
    openmpt.insert(openmpt.end(), chunk, chunk + sizeof chunk - 1);
    std::vector<uint8_t> mixed = openmpt;
    const char levels[] = ".MMP\x01\x00\x05";
    mixed.insert(mixed.end(), levels, levels + sizeof levels - 1);
    struct Case {
        const std::vector<uint8_t>* bytes;
        bool own_stream;
        int32_t kind;
        uint32_t version;
        const char* name;
        int32_t level;
    } cases[] = {
        {&modplug, false, TRACKER_MODPLUG, 0, "ModPlug Tracker 1.10 - 1.16", 1542},
        {&modplug, true, TRACKER_MODPLUG, 0, "ModPlug Tracker 1.10 - 1.16", 1542},
        {&openmpt, false, TRACKER_OPENMPT, 0x01170248, "OpenMPT 1.17.02.48", 1542},
        {&openmpt, true, TRACKER_OPENMPT, 0x01170248, "OpenMPT 1.17.02.48", 1542},
        {&mixed, false, TRACKER_OPENMPT, 0x01170248, "OpenMPT 1.17.02.48", 4305},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.own_stream ? ", the test's stream" : ", the resource stream"));
        headless_override_resource("TEST_SONG", c.bytes->data(), c.bytes->size());
        if (c.own_stream) set_stream_callbacks(own_open, own_close, own_read, own_seek, own_tell);
        else use_resource_stream();
        Song* song = song_load("TEST_SONG", nullptr);
        use_resource_stream();
        ASSERT_NE(song, nullptr) << song_load_error();
        EXPECT_EQ(song->tracker_kind, c.kind);
        EXPECT_EQ(song->tracker_version, c.version);
        EXPECT_STREQ(song->tracker_name, c.name);
        ASSERT_TRUE(music_render_open(44100));
        song_set_mode(song, PLAY_COMPLETE);
        EXPECT_TRUE(song_render_start(song, 0));
        std::vector<float> floats(size_t(music_block_length()) * 2);
        std::vector<int16_t> block(floats.size());
        for (int32_t b = 0; b < 3; b++) EXPECT_TRUE(song_render_block(floats.data(), block.data()));
        EXPECT_EQ(block[block.size() - 2], c.level);
        EXPECT_EQ(block[block.size() - 1], c.level);
        song_free(song);
    }
}

// The default mode plays every song by its own law, whoever saved it: the
// voice at 127 (half the sample's level, rounded down), its plain split
// putting panning 0 on the right: 16384 x 127 / 255 = 8160.
TEST(MixLaw, TheDefaultModeIgnoresTheTracker) {
    for (const char* title : {static_cast<const char*>(nullptr), "song"}) {
        for (const char* tracker : {"FastTracker v2.00", "MilkyTracker", "OpenMPT 1.26.12.00"}) {
            auto frame = steady_frame(one_voice(title, tracker, 8, 0), PLAY_DEFAULT);
            EXPECT_EQ(frame.first, 0) << tracker;
            EXPECT_EQ(frame.second, 8160) << tracker;
        }
    }
}

} // namespace
