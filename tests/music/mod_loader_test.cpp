// Tests for the MOD loader: every tag's layout and channels, the 15-sample
// files, samples (finetune, volume, loops in words, no deltas, the guard
// frame), periods read as notes, sample data cut by the file's end, damaged
// headers, and a MOD playing in complete mode with nothing left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/music/music_fixture.h"
#include "tools/common/mod_writer.h"

namespace {

std::vector<int8_t> ramp(int32_t count) {
    std::vector<int8_t> frames;
    for (int32_t i = 0; i < count; i++) frames.push_back(static_cast<int8_t>(i * 3 - 60));
    return frames;
}

// A song of one pattern over channels with a mark in the last channel of
// the last row, and one looped sample.
ModSong marked_song(const std::string& tag, int32_t channels) {
    ModSong song;
    song.tag = tag;
    song.channels = channels;
    song.patterns.resize(1);
    song.patterns[0].cells.resize(static_cast<size_t>(64 * channels));
    song.patterns[0].cells[static_cast<size_t>(63 * channels + channels - 1)] = ModCell{428, 17, 0xC, 0x20};
    song.patterns[0].cells[0] = ModCell{856, 1, 0xF, 0x06};
    song.samples.push_back(mod_sample(ramp(40)));
    return song;
}

const PatternCell& cell_of(const Song* song, int32_t pattern, int32_t row, int32_t channel) {
    return song->patterns[pattern].cells[row * song->channel_count + channel];
}

TEST(ModLoader, EachTagGivesItsChannels) {
    struct Case {
        const char* tag;
        int32_t channels;
    } cases[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"4CHN", 4}, {"6CHN", 6}, {"8CHN", 8},
                 {"2CHN", 2}, {"1CHN", 1}, {"12CH", 12}, {"16CH", 16}, {"32CH", 32}, {"33CH", 33},
                 {"99CH", 99}, {"FLT8", 8}};
    for (const Case& c : cases) {
        Loaded song(load_bytes(mod_bytes(marked_song(c.tag, c.channels))));
        ASSERT_NE(song.song, nullptr) << c.tag << ": " << song_load_error();
        EXPECT_EQ(song->format, SONG_FORMAT_MOD) << c.tag;
        EXPECT_EQ(song->channel_count, c.channels) << c.tag;
        EXPECT_EQ(song->instrument_count, 31) << c.tag;
        EXPECT_EQ(song->flags & SONG_LINEAR_FREQUENCIES, 0) << c.tag;
        EXPECT_EQ(song->play_mode, PLAY_COMPLETE) << c.tag;
        EXPECT_EQ(song->default_speed, 6) << c.tag;
        EXPECT_EQ(song->default_bpm, 125) << c.tag;
        EXPECT_EQ(song->patterns[0].rows, 64) << c.tag;
        const PatternCell& first = cell_of(song.song, 0, 0, 0);
        EXPECT_EQ(first.note, 37) << c.tag; // 856 is C-1, the model's C-3
        EXPECT_EQ(first.instrument, 1) << c.tag;
        EXPECT_EQ(first.effect, 0xF) << c.tag;
        EXPECT_EQ(first.param, 0x06) << c.tag;
        const PatternCell& mark = cell_of(song.song, 0, 63, c.channels - 1);
        EXPECT_EQ(mark.note, 49) << c.tag;
        EXPECT_EQ(mark.instrument, 17) << c.tag; // the sample number's high bits come from the first byte
        EXPECT_EQ(mark.effect, 0xC) << c.tag;
        EXPECT_EQ(mark.param, 0x20) << c.tag;
        // The sample data follows the patterns.
        EXPECT_EQ(song->instruments[0].samples[0]->length, 40u) << c.tag;
        EXPECT_EQ(song->instruments[0].samples[0]->data[39], static_cast<int16_t>(ramp(40)[39] * 256)) << c.tag;
    }
}

TEST(ModLoader, Flt8PatternsAreTwoFourChannelHalves) {
    ModSong mod;
    mod.tag = "FLT8";
    mod.channels = 8;
    mod.song_length = 2;
    mod.orders = {1, 0};
    mod.patterns.resize(2);
    for (ModPattern& pattern : mod.patterns) pattern.cells.resize(64 * 8);
    mod.patterns[1].cells[5 * 8 + 4] = ModCell{214, 2, 0x4, 0x21}; // channel 5
    mod.patterns[1].cells[5 * 8 + 3] = ModCell{428, 3, 0, 0};      // channel 4
    mod.samples = {mod_sample(ramp(8)), mod_sample(ramp(8)), mod_sample(ramp(8))};
    std::vector<uint8_t> bytes = mod_bytes(mod);
    EXPECT_EQ(bytes[952], 2); // orders count four-channel halves
    Loaded song(load_bytes(bytes));
    ASSERT_NE(song.song, nullptr) << song_load_error();
    EXPECT_EQ(song->order_table[0], 1);
    EXPECT_EQ(song->order_table[1], 0);
    EXPECT_EQ(song->pattern_slots, 2);
    EXPECT_EQ(cell_of(song.song, 1, 5, 4).note, 61);
    EXPECT_EQ(cell_of(song.song, 1, 5, 4).instrument, 2);
    EXPECT_EQ(cell_of(song.song, 1, 5, 3).note, 49);
    EXPECT_EQ(song->instruments[2].samples[0]->length, 8u);
}

TEST(ModLoader, FifteenSampleSoundtrackerFiles) {
    ModSong mod = marked_song("", 4);
    mod.fifteen_samples = true;
    mod.patterns[0].cells[63 * 4 + 3].sample = 15;
    ModSample looped = mod_sample(ramp(100));
    looped.loop_start = 20; // bytes, as those trackers wrote
    looped.loop_length = 30;
    mod.samples.push_back(looped);
    Loaded song(load_bytes(mod_bytes(mod)));
    ASSERT_NE(song.song, nullptr) << song_load_error();
    EXPECT_EQ(song->format, SONG_FORMAT_MOD);
    EXPECT_EQ(song->instrument_count, 15);
    EXPECT_EQ(song->channel_count, 4);
    EXPECT_EQ(cell_of(song.song, 0, 63, 3).instrument, 15);
    const Sample* sample = song->instruments[1].samples[0];
    EXPECT_EQ(sample->loop_mode, LOOP_FORWARD);
    EXPECT_EQ(sample->loop_start, 20u);
    EXPECT_EQ(sample->loop_length, 60u);
}

// A sample of frames with a loop of 0 words (ProTracker writes 1) marks a
// 31-sample file another tracker saved; an empty sample's 0, or a
// Soundtracker file's, marks nothing.
TEST(ModLoader, ALoopOfNoWordsMarksAFileAnotherTrackerSaved) {
    struct MarkCase {
        const char* name;
        bool fifteen_samples;
        bool frames;
        bool marked;
    };
    const MarkCase cases[] = {
        {"31 samples", false, true, true},
        {"an empty sample", false, false, false},
        {"15 samples", true, true, false},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModSong mod = marked_song("M.K.", 4);
        mod.fifteen_samples = c.fifteen_samples;
        mod.patterns[0].cells[63 * 4 + 3].sample = 2;
        ModSample sample = mod_sample(c.frames ? ramp(40) : std::vector<int8_t>(), false);
        sample.loop_length = 0;
        mod.samples.push_back(sample);
        Loaded song(load_bytes(mod_bytes(mod)));
        ASSERT_NE(song.song, nullptr) << song_load_error();
        EXPECT_EQ((song->flags & MOD_SAVED_ELSEWHERE) != 0, c.marked);
    }
    // With every loop written as ProTracker writes it, nothing is marked.
    Loaded plain(load_bytes(mod_bytes(marked_song("M.K.", 4))));
    ASSERT_NE(plain.song, nullptr) << song_load_error();
    EXPECT_EQ(plain->flags & MOD_SAVED_ELSEWHERE, 0);
}

TEST(ModLoader, FilesNoMODTrackerWroteAreRefused) {
    std::vector<uint8_t> good = mod_bytes(marked_song("M.K.", 4));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> bytes = good;
    // A tag's two digits name at most 99 channels, within the player's
    // channel table; 0 is none.
    static_assert(MAX_CHANNELS >= 99, "every xxCH tag fits the channel table");
    const std::string no_channels = "MOD song with 0 channels (1 to " + std::to_string(MAX_CHANNELS) + " allowed)";
    memcpy(&bytes[1080], "0CHN", 4);
    cases.push_back({"no channels", bytes, no_channels.c_str()});
    // Without a tag: not a Soundtracker song either.
    bytes = good;
    memcpy(&bytes[1080], "ABCD", 4);
    cases.push_back({"unknown tag", bytes, "neither an Extended Module nor a MOD song"});
    ModSong fifteen = marked_song("", 4);
    fifteen.fifteen_samples = true;
    std::vector<uint8_t> short_good = mod_bytes(fifteen);
    bytes = short_good;
    bytes[20 + 25] = 65; // a volume above 64
    cases.push_back({"15 samples, loud", bytes, "neither an Extended Module nor a MOD song"});
    bytes = short_good;
    bytes[20 + 24] = 1; // a finetune, which those trackers did not have
    cases.push_back({"15 samples, finetune", bytes, "neither an Extended Module nor a MOD song"});
    bytes = short_good;
    bytes[20 + 22] = 0x80;
    bytes[20 + 23] = 1; // 32769 words
    cases.push_back({"15 samples, long", bytes, "neither an Extended Module nor a MOD song"});
    bytes = short_good;
    bytes[472 + 5] = 64; // an order past the 64 patterns
    cases.push_back({"15 samples, order", bytes, "neither an Extended Module nor a MOD song"});
    bytes = short_good;
    bytes[470] = 129;
    cases.push_back({"15 samples, song length", bytes, "neither an Extended Module nor a MOD song"});
    cases.push_back({"15 samples, cut", std::vector<uint8_t>(short_good.begin(), short_good.begin() + 1000),
                     "neither an Extended Module nor a MOD song"});
    cases.push_back({"tiny", std::vector<uint8_t>(good.begin(), good.begin() + 30),
                     "neither an Extended Module nor a MOD song"});
    for (const Case& c : cases) {
        EXPECT_EQ(load_bytes(c.bytes), nullptr) << c.what;
        EXPECT_STREQ(song_load_error(), c.error) << c.what;
    }
}

TEST(ModLoader, SampleHeaders) {
    struct Case {
        const char* what;
        int8_t finetune;
        uint8_t volume;
        uint16_t loop_start, loop_length; // words
        int32_t finetune_kept, volume_kept;
        uint8_t loop_mode;
        uint32_t loop_start_kept, loop_length_kept; // frames
    } cases[] = {
        {"plain", 0, 64, 0, 1, 0, 64, LOOP_NONE, 0, 100},
        {"finetune +7", 7, 40, 0, 0, 112, 40, LOOP_NONE, 0, 100},
        {"finetune -1", -1, 64, 0, 1, -16, 64, LOOP_NONE, 0, 100},
        {"finetune -8", -8, 64, 0, 1, -128, 64, LOOP_NONE, 0, 100},
        {"too loud", 0, 99, 0, 1, 0, 64, LOOP_NONE, 0, 100},
        {"loop in words", 0, 64, 10, 20, 0, 64, LOOP_FORWARD, 20, 40},
        {"loop to the end", 0, 64, 25, 25, 0, 64, LOOP_FORWARD, 50, 50},
        {"loop past the end", 0, 64, 48, 30, 0, 64, LOOP_FORWARD, 96, 4},
        {"loop start in bytes", 0, 64, 40, 20, 0, 64, LOOP_FORWARD, 40, 40},
        {"loop past the sample", 0, 64, 120, 4, 0, 64, LOOP_NONE, 0, 100},
    };
    for (const Case& c : cases) {
        ModSong mod = marked_song("M.K.", 4);
        mod.samples[0] = mod_sample(ramp(100), false, c.volume);
        mod.samples[0].finetune = c.finetune;
        mod.samples[0].loop_start = c.loop_start;
        mod.samples[0].loop_length = c.loop_length;
        Loaded song(load_bytes(mod_bytes(mod)));
        ASSERT_NE(song.song, nullptr) << c.what;
        const Sample* sample = song->instruments[0].samples[0];
        EXPECT_EQ(sample->length, 100u) << c.what;
        EXPECT_EQ(sample->finetune, c.finetune_kept) << c.what;
        EXPECT_EQ(sample->volume, c.volume_kept) << c.what;
        EXPECT_EQ(sample->loop_mode, c.loop_mode) << c.what;
        EXPECT_EQ(sample->loop_start, c.loop_start_kept) << c.what;
        EXPECT_EQ(sample->loop_length, c.loop_length_kept) << c.what;
        EXPECT_EQ(sample->relative_note, 0) << c.what;
        EXPECT_EQ(sample->bits, 16) << c.what;
        // Frames are stored as they sound, not as deltas (up to the loop's
        // end, where the guard frame goes).
        uint32_t end = sample->loop_start + sample->loop_length;
        for (uint32_t k = 0; k < end; k++) ASSERT_EQ(sample->data[k], ramp(100)[k] * 256) << c.what << " " << k;
        if (sample->loop_mode == LOOP_FORWARD) EXPECT_EQ(sample->data[end], sample->data[sample->loop_start]) << c.what;
        else EXPECT_EQ(sample->data[100], 0) << c.what;
        // Empty slots are samples of no data.
        EXPECT_EQ(song->instruments[30].samples[0]->length, 0u) << c.what;
        EXPECT_EQ(song->instruments[30].samples[0]->data, nullptr) << c.what;
    }
}

TEST(ModLoader, SampleDataPastTheFilesEndIsCutThere) {
    ModSong mod = marked_song("M.K.", 4);
    mod.samples.push_back(mod_sample(ramp(64)));
    mod.samples.push_back(mod_sample(ramp(32), false));
    std::vector<uint8_t> whole = mod_bytes(mod);
    struct Case {
        size_t cut;
        uint32_t first, second, third;
    } cases[] = {{0, 40, 64, 32}, {10, 40, 64, 22}, {32, 40, 64, 0}, {52, 40, 44, 0}, {96, 40, 0, 0}, {136, 0, 0, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(whole.begin(), whole.end() - static_cast<long>(c.cut));
        Loaded song(load_bytes(bytes));
        ASSERT_NE(song.song, nullptr) << c.cut << ": " << song_load_error();
        EXPECT_EQ(song->instruments[0].samples[0]->length, c.first) << c.cut;
        EXPECT_EQ(song->instruments[1].samples[0]->length, c.second) << c.cut;
        EXPECT_EQ(song->instruments[2].samples[0]->length, c.third) << c.cut;
        // A loop cut short stays inside what is left.
        const Sample* second = song->instruments[1].samples[0];
        EXPECT_LE(second->loop_start + second->loop_length, second->length) << c.cut;
        if (c.second == 44) {
            EXPECT_EQ(second->loop_mode, LOOP_FORWARD);
        }
    }
    // A file cut inside its first pattern, or just after its tag: what is
    // there plays, the rest is empty.
    for (size_t size : {size_t{1500}, size_t{1084}}) {
        Loaded cut(load_bytes(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size))));
        ASSERT_NE(cut.song, nullptr) << size << ": " << song_load_error();
        EXPECT_EQ(cell_of(cut.song, 0, 0, 0).note, size == 1500 ? 37 : 0) << size;
        EXPECT_EQ(cell_of(cut.song, 0, 63, 3).note, 0) << size;
        EXPECT_EQ(cut->instruments[0].samples[0]->length, 0u) << size;
    }
    // Patterns the order table names but the file lacks are empty, and
    // there is no sample data after them.
    ModSong named = marked_song("M.K.", 4);
    named.orders = {0, 0, 0, 2};
    std::vector<uint8_t> bytes = mod_bytes(named);
    Loaded song(load_bytes(bytes));
    ASSERT_NE(song.song, nullptr) << song_load_error();
    EXPECT_EQ(song->pattern_slots, 3);
    EXPECT_EQ(song->patterns[2].rows, 64);
    EXPECT_EQ(song->instruments[0].samples[0]->length, 0u);
}

TEST(ModLoader, PeriodsBecomeTheNearestNote) {
    struct Case {
        int32_t period, note;
    } cases[] = {{0, 0},     {856, 37},  {428, 49},  {214, 61},  {113, 72},  {1712, 25}, {907, 36},
                 {57, 84},   {430, 49},  {416, 49},  {415, 50},  {440, 49},  {441, 48},  {808, 38},
                 {3424, 13}, {6848, 1},  {9999, 1},  {28, 96},   {1, 96},    {4095, 10},
                 // The table's edges and the halfway points in pitch next to
                 // them (1663.3 between 1712 and 1616, 58.5 between 60 and 57).
                 {1713, 25}, {1664, 25}, {1663, 26}, {59, 83},   {58, 84},   {56, 84}};
    for (const Case& c : cases) EXPECT_EQ(mod_note_of_period(c.period), c.note) << c.period;
    // Every period a cell can hold within the table's reach (the table's
    // octaves: ProTracker's, doubled, and halved upwards) is read as the
    // nearest of them in pitch.
    std::vector<int32_t> table;
    for (int32_t i = 0; i < 12; i++) table.push_back(PROTRACKER_PERIODS[i] * 2);
    for (int32_t i = 0; i < 36; i++) table.push_back(PROTRACKER_PERIODS[i]);
    for (int32_t i = 24; i < 36; i++) table.push_back((PROTRACKER_PERIODS[i] + 1) / 2);
    for (int32_t period = table.back(); period <= table.front(); period++) {
        size_t nearest = 0;
        for (size_t i = 1; i < table.size(); i++) {
            if (std::fabs(std::log2(period / static_cast<double>(table[i]))) <
                std::fabs(std::log2(period / static_cast<double>(table[nearest]))))
                nearest = i;
        }
        ASSERT_EQ(mod_note_of_period(period), 25 + static_cast<int32_t>(nearest)) << period;
    }
    // As read from a cell.
    ModSong mod = marked_song("M.K.", 4);
    mod.patterns[0].cells[1] = ModCell{1016, 1, 0, 0};
    Loaded song(load_bytes(mod_bytes(mod)));
    ASSERT_NE(song.song, nullptr);
    EXPECT_EQ(cell_of(song.song, 0, 0, 1).note, 34);
}

TEST(ModLoader, RestartPositionAndSongLength) {
    struct Case {
        int32_t length;
        uint8_t restart;
        int32_t length_kept, restart_kept;
    } cases[] = {{3, 127, 3, 0}, {3, 1, 3, 1}, {3, 3, 3, 0}, {128, 5, 128, 5}, {200, 0, 128, 0},
                 {0, 127, 6, 0}}; // no length: up to the last order other than 0
    for (const Case& c : cases) {
        ModSong mod = marked_song("M.K.", 4);
        mod.orders = {0, 0, 0, 0, 0, 1};
        mod.patterns.resize(2);
        mod.patterns[1].cells.resize(64 * 4);
        mod.song_length = c.length;
        mod.restart = c.restart;
        Loaded song(load_bytes(mod_bytes(mod)));
        ASSERT_NE(song.song, nullptr) << c.length;
        EXPECT_EQ(song->song_length, c.length_kept) << c.length;
        EXPECT_EQ(song->restart_position, c.restart_kept) << c.length;
    }
}

TEST(ModLoader, PanningCommandsAsTheSongUsesThem) {
    struct Case {
        const char* what;
        std::vector<ModCell> cells; // channel 0, row by row
        std::vector<std::pair<uint8_t, uint8_t>> kept; // effect and parameter, row by row
    } cases[] = {
        {"full range", {{0, 0, 8, 0x06}, {0, 0, 8, 0xFF}, {0, 0, 0xE, 0x81}},
         {{8, 0x06}, {8, 0xFF}, {0xE, 0x81}}},
        {"half steps", {{0, 0, 8, 0x06}, {0, 0, 8, 0x40}, {0, 0, 8, 0x7F}, {0, 0, 0xE, 0x84}},
         {{8, 0x0C}, {8, 0x80}, {8, 0xFE}, {0xE, 0x84}}},
        {"E8x counts in 17 steps", {{0, 0, 8, 0x10}, {0, 0, 0xE, 0x84}}, {{8, 0x20}, {0xE, 0x84}}},
        {"sync marks", {{0, 0, 8, 0x06}, {0, 0, 8, 0x2F}, {0, 0, 0xE, 0x82}, {0, 0, 0xE, 0x12}},
         {{0, 0}, {0, 0}, {0, 0}, {0xE, 0x12}}},
    };
    for (const Case& c : cases) {
        ModSong mod = marked_song("M.K.", 4);
        for (size_t r = 0; r < c.cells.size(); r++) mod.patterns[0].cells[(r + 1) * 4] = c.cells[r];
        Loaded song(load_bytes(mod_bytes(mod)));
        ASSERT_NE(song.song, nullptr) << c.what;
        for (size_t r = 0; r < c.kept.size(); r++) {
            const PatternCell& cell = cell_of(song.song, 0, static_cast<int32_t>(r + 1), 0);
            EXPECT_EQ(cell.effect, c.kept[r].first) << c.what << " row " << r + 1;
            EXPECT_EQ(cell.param, c.kept[r].second) << c.what << " row " << r + 1;
        }
    }
}

void count_line(const char* line, void* user) {
    (void)line;
    ++*static_cast<int32_t*>(user);
}

TEST(ModLoader, AModPlaysInCompleteModeWithNothingLeftOut) {
    ModSong mod = marked_song("M.K.", 4);
    for (int32_t e = 0; e < 16; e++) mod.patterns[0].cells[static_cast<size_t>(4 * (e + 1))] = ModCell{428, 1, static_cast<uint8_t>(e), 0x12};
    Loaded song(load_bytes(mod_bytes(mod)));
    ASSERT_NE(song.song, nullptr);
    song_set_mode(song.song, PLAY_DEFAULT);
    EXPECT_EQ(song->play_mode, PLAY_COMPLETE);
    int32_t lines = 0;
    EXPECT_EQ(song_check(song.song, count_line, &lines), 0);
    EXPECT_EQ(lines, 0);
    // The ProTracker profile is chosen when the song starts, from its format.
    song_rewind(song.song);
    EXPECT_EQ(song->profile, &PROTRACKER_PROFILE);
    EXPECT_EQ(song->mode, PLAY_COMPLETE);
    // An XM still takes the mode asked for.
    Loaded xm(load_xm(empty_song()));
    ASSERT_NE(xm.song, nullptr);
    EXPECT_EQ(xm->format, SONG_FORMAT_XM);
    song_set_mode(xm.song, PLAY_COMPLETE);
    song_set_mode(xm.song, PLAY_DEFAULT);
    EXPECT_EQ(xm->play_mode, PLAY_DEFAULT);
}

} // namespace
