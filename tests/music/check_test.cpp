// song_check: what a song uses that the player does not play, named once per
// kind with its count and its first place in play order; nothing for a song
// that keeps to what the player plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/music/music_fixture.h"

namespace {

// Loads the song, sets the mode before checking, and collects the reported lines in the order they
// arrive. A song that fails to load also returns an empty list, so the failure is recorded here;
// otherwise a test expecting no lines would pass by mistake.
std::vector<std::string> check_lines(const XmSong& xm, int32_t mode = PLAY_DEFAULT) {
    Song* song = load_xm(xm);
    std::vector<std::string> lines;
    if (!song) {
        ADD_FAILURE() << "the fixture does not load: " << song_load_error();
        return lines;
    }
    song_set_mode(song, mode);
    // The callback captures nothing, so the list to fill travels through the user pointer. The
    // cast inside must match the type of the address passed as the last argument.
    int32_t found = song_check(
        song, [](const char* line, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(line); },
        &lines);
    // The returned count must agree with the number of lines delivered, in every test that goes
    // through this helper.
    EXPECT_EQ(found, int32_t(lines.size()));
    song_free(song);
    return lines;
}

XmSong song_with_instrument() {
    XmSong song = empty_song();
    song.instruments.push_back(xm_simple_instrument({0, 40, 80, 40, 0, -40, -80, -40}));
    return song;
}

TEST(SongCheck, ASongOfThePlayedPartsPlaysAsWritten) {
    XmSong song = song_with_instrument();
    // Every effect and volume-column command the player plays, once each.
    const XmCell played[] = {
        {49, 1, 0x40, 0x0, 0x37}, {49, 1, 0x20, 0x9, 0x02}, {0, 0, 0x65, 0xC, 0x30}, {0, 0, 0x75, 0xF, 0x05},
        {0, 0, 0x83, 0xF, 0x80},  {0, 0, 0x93, 0x14, 0},     {0, 0, 0xC8, 0, 0},      {0, 0, 0xD2, 0, 0},
        {0, 0, 0xE2, 0, 0},       {51, 0, 0xF0, 0, 0},       {0, 0, 0x05, 0, 0},      {0, 0, 0x55, 0, 0},
    };
    // A cell lists note, instrument, volume column, effect and parameter. Entry i goes to row i of
    // channel 0, so the first one is a note with arpeggio 37 at row 0.
    for (int row = 0; row < int(std::size(played)); row++) cell_at(song, 0, row, 0) = played[row];
    // A panning envelope that is switched on must not be reported, unlike the volume envelopes in
    // the next test.
    song.instruments[0].panning.points = {{0, 32}, {10, 64}};
    song.instruments[0].panning.flags = ENVELOPE_ON;
    song.instruments[0].fadeout = 500; // without a volume envelope a key-off cuts the note anyway
    EXPECT_EQ(check_lines(song), std::vector<std::string>{});
}

TEST(SongCheck, EachKindLeftOutIsNamedOnce) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*make)(XmSong& song);
        const char* line;
    };
    // cell_at counts channels from 0 while the reported lines count them from 1; pattern and row
    // stay 0-based in both. The first case puts vibrato at rows 3 and 9, and the line gives the
    // count 2 with only the earlier place: row 3, channel index 1, printed as channel 2.
    const Case cases[] = {
        {"vibrato, twice", [](XmSong& s) { cell_at(s, 0, 3, 1) = {0, 0, 0, 0x4, 0x44}; cell_at(s, 0, 9, 2) = {0, 0, 0, 0x4, 0}; },
         "effect 4 (vibrato): 2 times, first in pattern 0, row 3, channel 2"},
        {"pattern break", [](XmSong& s) { cell_at(s, 0, 7, 0) = {0, 0, 0, 0xD, 0}; },
         "effect D (pattern break): 1 time, first in pattern 0, row 7, channel 1"},
        {"tone portamento", [](XmSong& s) { cell_at(s, 0, 1, 0) = {50, 0, 0, 0x3, 0x10}; },
         "effect 3 (tone portamento: the sample restarts at the old pitch, nothing slides): 1 time, first in "
         "pattern 0, row 1, channel 1"},
        {"an effect number past Z", [](XmSong& s) { cell_at(s, 0, 2, 3) = {0, 0, 0, 40, 1}; },
         "effect ? (numbers beyond Z): 1 time, first in pattern 0, row 2, channel 4"},
        {"volume-column vibrato", [](XmSong& s) { cell_at(s, 0, 5, 0) = {0, 0, 0xB3, 0, 0}; },
         "volume column B (vibrato): 1 time, first in pattern 0, row 5, channel 1"},
        {"volume-column vibrato speed", [](XmSong& s) { cell_at(s, 0, 0, 0) = {0, 0, 0xA1, 0, 0}; },
         "volume column A (set vibrato speed): 1 time, first in pattern 0, row 0, channel 1"},
        {"volume envelope",
         [](XmSong& s) {
             s.instruments[0].volume.points = {{0, 64}, {20, 0}};
             s.instruments[0].volume.flags = ENVELOPE_ON;
         },
         "instrument 1: volume envelope"},
        {"volume envelope with fadeout",
         [](XmSong& s) {
             // With a fadeout set as well, the envelope and the fadeout share one line instead of
             // giving two.
             s.instruments[0].volume.points = {{0, 64}, {20, 32}};
             s.instruments[0].volume.flags = ENVELOPE_ON | ENVELOPE_SUSTAIN;
             s.instruments[0].fadeout = 1024;
         },
         "instrument 1: volume envelope and fadeout after key-off"},
        {"auto-vibrato",
         [](XmSong& s) {
             s.instruments[0].vibrato_depth = 8;
             s.instruments[0].vibrato_rate = 4;
         },
         "instrument 1: auto-vibrato"},
    };
    for (const Case& c : cases) {
        XmSong song = song_with_instrument();
        c.make(song);
        // The whole list is compared, so an extra line fails the case just as a missing or
        // misworded one does.
        EXPECT_EQ(check_lines(song), std::vector<std::string>{c.line}) << c.what;
    }
}

// Past the default mode's own limits: channels from 33 on that hold
// anything, instrument numbers above 128 in cells, and samples from 17 on
// that an instrument's note map selects. Complete mode plays them all.
TEST(SongCheck, WhatLiesPastTheDefaultModesLimitsIsNamed) {
    struct Case {
        const char* what;
        void (*make)(XmSong& song);
        const char* line; // null: nothing
    };
    const Case cases[] = {
        {"64 channels, two cells past 32",
         [](XmSong& s) {
             s.channels = 64;
             // Index 39 is channel 40 and index 63 is channel 64. Both cells count, but row 1
             // plays before row 3, so the first place is channel 64 although its number is higher.
             cell_at(s, 0, 3, 39) = {0, 0, 0, 0xC, 0x20};
             cell_at(s, 0, 1, 63) = {49, 1, 0, 0, 0};
         },
         "channels 33 to 64 (the default mode plays 32): 2 cells, first in pattern 0, row 1, channel 64"},
        {"33 channels, the 33rd empty", [](XmSong& s) { s.channels = 33; }, nullptr},
        {"instrument 129 of 130",
         [](XmSong& s) {
             // The instruments added by the resize are default ones. What is reported is the
             // number 129 in the cell; the next case has as many instruments but no such cell and
             // expects nothing.
             s.instruments.resize(130);
             cell_at(s, 0, 2, 0) = {49, 129, 0, 0, 0};
         },
         "instrument numbers above 128 (the default mode plays 128): 1 cell, first in pattern 0, row 2, channel 1"},
        {"130 instruments, none above 128 in a cell", [](XmSong& s) { s.instruments.resize(130); }, nullptr},
        {"20 samples, 10 notes on the 18th",
         [](XmSong& s) {
             // Adds 19 copies to the one sample for 20 in all. Pushing back an element of the same
             // vector is allowed even when the vector has to grow.
             for (int32_t k = 1; k < 20; k++) s.instruments[0].samples.push_back(s.instruments[0].samples[0]);
             // Slots count from 0, so 17 selects the 18th sample, and notes 40 to 49 make the 10
             // reported. The line names the whole range past the limit, 17 to 20, not just the
             // sample selected.
             for (int32_t n = 40; n < 50; n++) s.instruments[0].keymap[n] = 17;
         },
         "instrument 1: samples 17 to 20, for 10 notes (the default mode plays 16)"},
        {"20 samples, the note map within 16",
         [](XmSong& s) {
             for (int32_t k = 1; k < 20; k++) s.instruments[0].samples.push_back(s.instruments[0].samples[0]);
             // Slot 15 is the 16th sample, the last within the limit, so the four samples beyond
             // it stay unreported.
             s.instruments[0].keymap[40] = 15;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        XmSong song = song_with_instrument();
        c.make(song);
        std::vector<std::string> expected;
        if (c.line) expected.push_back(c.line);
        EXPECT_EQ(check_lines(song), expected) << c.what;
        // The same song is loaded afresh in complete mode, where each of these cases must report
        // nothing.
        EXPECT_EQ(check_lines(song, PLAY_COMPLETE), std::vector<std::string>{}) << c.what;
    }
}

TEST(SongCheck, FirstPlacesFollowThePlayOrderAndEachPatternCountsOnce) {
    XmSong song = empty_song(2);
    song.patterns.resize(3);
    // Pattern 2 plays first, so its row 60 comes before row 4 of pattern 0 as the first place of
    // effect A.
    song.orders = {2, 0, 2, 1};
    song.song_length = 4;
    cell_at(song, 0, 4, 0) = {0, 0, 0, 0xA, 0x10};
    cell_at(song, 1, 0, 0) = {0, 0, 0, 0xA, 0x01};
    cell_at(song, 2, 60, 1) = {0, 0, 0, 0xA, 0x0F}; // played first, and twice, yet counted once
    cell_at(song, 1, 8, 1) = {0, 0, 0, 0x1, 0x02};
    // Effect A occurs once in each of the three patterns, giving 3; counting pattern 2 for both
    // its orders would give 4. Effect 1 is listed first although it is played later than the first
    // A: the lines follow the effect number, not the place.
    EXPECT_EQ(check_lines(song), (std::vector<std::string>{
                                     "effect 1 (portamento up): 1 time, first in pattern 1, row 8, channel 2",
                                     "effect A (volume slide): 3 times, first in pattern 2, row 60, channel 2",
                                 }));
}

// The command table's default column is what the default profile plays: an
// effect it leaves out changes nothing of the sound (but tone portamento,
// whose note only sets the target), and one it plays does. Each song is
// rendered with the render alone, no device open.
std::vector<int16_t> render_blocks(const XmSong& xm, int32_t blocks) {
    std::vector<int16_t> pcm;
    Song* song = load_xm(xm);
    // The steps run in this order and stop at the first that fails. The failure is recorded
    // because two empty results would otherwise compare as equal sound.
    if (!song || !music_render_open(44100) || !song_render_start(song, 0)) {
        ADD_FAILURE() << "the song does not render";
        song_free(song);
        return pcm;
    }
    // Two values for each frame of a block. The floats are only working space for the render; the
    // 16-bit block is what gets collected and compared.
    std::vector<float> floats(size_t(music_block_length()) * 2);
    std::vector<int16_t> block(floats.size());
    for (int32_t b = 0; b < blocks; b++) {
        EXPECT_TRUE(song_render_block(floats.data(), block.data()));
        pcm.insert(pcm.end(), block.begin(), block.end());
    }
    song_free(song);
    return pcm;
}

TEST(SongCheck, TheDefaultColumnIsWhatTheDefaultProfilePlays) {
    auto song_with_effect = [](uint8_t effect, uint8_t param) {
        XmSong song = empty_song(1);
        std::vector<int32_t> wave;
        // A ramp from -96 to 84 in steps of 12, repeated four times over the 64 values.
        for (int i = 0; i < 64; i++) wave.push_back((i % 16 - 8) * 12);
        song.instruments.push_back(xm_simple_instrument(wave, 1, 0, 64));
        // Below the maximum of 64, so an effect that raises the volume can be heard as well as one
        // that lowers it.
        song.instruments[0].samples[0].volume = 48;
        cell_at(song, 0, 0, 0) = {49, 1, 0, effect, param};
        for (int row = 1; row < 4; row++) cell_at(song, 0, row, 0) = {0, 0, 0, effect, param};
        // A second note, so that a change of speed or tempo is heard.
        cell_at(song, 0, 2, 0).note = 52;
        return song;
    };
    // Effect 0 with parameter 0 is no effect at all, which makes this the reference the other
    // renders are compared with.
    const std::vector<int16_t> plain = render_blocks(song_with_effect(0, 0), 30);
    for (uint8_t e = 0; e < EFFECT_KINDS; e++) {
        if (is_tone_portamento(e)) continue;
        bool plays = XM_EFFECTS[e].plays[COLUMN_DEFAULT] == PLAYS;
        // Checks both directions: an effect marked as played must change the samples, and one not
        // marked must leave them identical. Parameter 0x21 has both digits non-zero, so an effect
        // that reads either digit gets a value.
        EXPECT_EQ(render_blocks(song_with_effect(e, 0x21), 30) != plain, plays)
            << "effect " << int(e) << " (" << XM_EFFECTS[e].name << ")";
    }
    EXPECT_EQ(DEFAULT_PROFILE.column, COLUMN_DEFAULT);
    EXPECT_EQ(COMPLETE_PROFILE.column, COLUMN_COMPLETE);
}

TEST(SongCheck, TheRenderRefusesWhatItCannotRender) {
    // Sized by hand rather than from music_block_length(), so a block at the rate opened below
    // must fit in 960 frames.
    std::vector<float> floats(2 * 960);
    std::vector<int16_t> out(2 * 960);
    // One step outside either end of the allowed range of rates is refused.
    EXPECT_FALSE(music_render_open(MIN_MIX_RATE - 1));
    EXPECT_FALSE(music_render_open(MAX_MIX_RATE + 1));
    ASSERT_TRUE(music_render_open(44100));
    Song* song = load_xm(song_with_instrument());
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(song_render_start(nullptr, 0));
    EXPECT_FALSE(song_render_start(song, -1));
    ASSERT_TRUE(song_render_start(song, 2));
    EXPECT_TRUE(song_render_block(floats.data(), out.data()));
    // The song is still being rendered here, as the call before shows, so the refusal comes from
    // the missing float buffer alone.
    EXPECT_FALSE(song_render_block(nullptr, out.data()));
    // A freed song is no longer rendered.
    song_free(song);
    // The same buffers worked before the song was freed. song_free must make the render let go of
    // the song, or this call would read freed memory.
    EXPECT_FALSE(song_render_block(floats.data(), out.data()));
}

TEST(SongCheck, ProfilesAreFoundByNameAndByMode) {
    // Addresses are compared, so a lookup has to return the shared profile object itself, not an
    // equal copy.
    EXPECT_EQ(find_profile("default"), &DEFAULT_PROFILE);
    EXPECT_EQ(find_profile("complete"), &COMPLETE_PROFILE);
    EXPECT_EQ(find_profile("protracker"), &PROTRACKER_PROFILE);
    // An unknown or null name finds nothing, so a caller must check for null.
    EXPECT_EQ(find_profile("ft2"), nullptr);
    EXPECT_EQ(find_profile(nullptr), nullptr);
    EXPECT_EQ(profile_for_mode(PLAY_COMPLETE), &COMPLETE_PROFILE);
    EXPECT_EQ(profile_for_mode(PLAY_DEFAULT), &DEFAULT_PROFILE);
    // A number that is no mode falls back to the default profile, unlike an unknown name.
    EXPECT_EQ(profile_for_mode(7), &DEFAULT_PROFILE);
}

} // namespace
