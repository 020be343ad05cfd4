// song_test.cpp - the intro's own song as our player sees it: it keeps to
// what the player plays, has the instruments and length it promises, and,
// rendered by the player, keeps its headroom and never falls silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <vector>

#include "music/music.h"
#include "platform/headless/headless.h"

namespace {

// Each test loads the song afresh through load_intro_song, which resets the headless platform
// first, and frees it at the end. Three tests read the loaded data directly: pattern cells through
// the order table, instruments, and a length worked out by frames_before_loop. The last one reuses
// that length to decide how much to render, then drives the mixer by hand, block by block, and
// measures the recorded samples. The state shared here is loaded_sample_bits, which the load
// callback fills.
const int32_t RATE = 44100;

// Loading only appends to this, so a test that reads it has to clear it before it loads the song.
std::vector<int> loaded_sample_bits; // as stored in the file, per sample

// Keeps the bit depth, the third argument, and ignores the rest. The callback's user pointer is
// unused, which is why the list is a global.
void note_sample_bits(void*, int32_t, int32_t bits, int32_t, int32_t) { loaded_sample_bits.push_back(bits); }

// The caller owns the returned song and hands it to song_free. On a null return the reason is in
// song_load_error().
Song* load_intro_song(SampleReadCallback callback = nullptr) {
    headless_reset();
    use_resource_stream();
    return song_load("MUSIC", callback);
}

// An order is a place in the song and the table turns it into a pattern number, so one pattern can
// serve several orders. There is no range check: order must be below song_length.
const Pattern& pattern_at(const Song* song, int order) { return song->patterns[song->order_table[order]]; }

// Frames from the start to the jump back to restart_position, walking the
// orders as the sequencer does: speed and tempo change in the row that sets
// them, a tick lasts rate * 2.5 / bpm frames.
int64_t frames_before_loop(const Song* song) {
    int64_t frames = 0;
    int speed = song->default_speed, bpm = song->default_bpm;
    for (int order = 0; order < song->song_length; order++) {
        const Pattern& p = pattern_at(song, order);
        // Rows are walked straight through, with no look at jumps or pattern breaks. That holds
        // because played_by_the_player refuses effects 0xB and 0xD.
        for (int row = 0; row < p.rows; row++) {
            // All channels are scanned before the row's length is added, so a change in the last
            // channel still counts for its own row. If two channels set the same value, the higher
            // channel wins.
            for (int c = 0; c < song->channel_count; c++) {
                const PatternCell& cell = p.cells[row * song->channel_count + c];
                if (cell.effect == 0xF && cell.param < 32) speed = cell.param;
                if (cell.effect == 0xF && cell.param >= 32) bpm = cell.param;
            }
            // Integer arithmetic drops the fraction of a tick. At 125 bpm a tick is 110250 / 125 =
            // 882 frames, so a row at speed 6 is 5292 frames.
            frames += int64_t(speed) * (RATE * 5 / 2 / bpm);
        }
    }
    return frames;
}

struct Feature {
    const char* what;
    bool (*used)(const PatternCell& cell);
};

// Every entry must occur in the song at least once, and one cell may count for several entries.
// The speed and tempo entries split Fxx at 32, as frames_before_loop does: 0x1F is a speed, 0x20 a
// tempo.
const Feature PLAYED_FEATURES[] = {
    {"key-off note", [](const PatternCell& c) { return c.note == NOTE_KEY_OFF; }},
    {"arpeggio 0xy", [](const PatternCell& c) { return c.effect == 0 && c.param != 0; }},
    {"sample offset 9xx", [](const PatternCell& c) { return c.effect == 0x9; }},
    {"set volume Cxx", [](const PatternCell& c) { return c.effect == 0xC; }},
    {"speed Fxx", [](const PatternCell& c) { return c.effect == 0xF && c.param < 32; }},
    {"tempo Fxx", [](const PatternCell& c) { return c.effect == 0xF && c.param >= 32; }},
    {"key-off Kxx", [](const PatternCell& c) { return c.effect == 0x14; }},
    {"volume column set", [](const PatternCell& c) { return c.volume >= 0x10 && c.volume <= 0x50; }},
    {"volume column slide", [](const PatternCell& c) { return c.volume >= 0x60 && c.volume <= 0x7F; }},
    {"volume column fine slide", [](const PatternCell& c) { return c.volume >= 0x80 && c.volume <= 0x9F; }},
    {"volume column panning", [](const PatternCell& c) { return c.volume >= 0xC0 && c.volume <= 0xCF; }},
    {"volume column panning slide", [](const PatternCell& c) { return c.volume >= 0xD0 && c.volume <= 0xEF; }},
    {"volume column pitch change without restart", [](const PatternCell& c) { return c.volume >= 0xF0; }},
};

// The list of what may occur, to be kept in step with PLAYED_FEATURES. Volume bytes 0x01-0x0F,
// 0x51-0x5F and 0xA0-0xBF are refused; effect parameters are not looked at.
bool played_by_the_player(const PatternCell& c) {
    bool note_ok = c.note <= 96 || c.note == NOTE_KEY_OFF;
    bool effect_ok = c.effect == 0 || c.effect == 0x9 || c.effect == 0xC || c.effect == 0xF || c.effect == 0x14;
    bool volume_ok = c.volume == 0 || (c.volume >= 0x10 && c.volume <= 0x50) ||
                     (c.volume >= 0x60 && c.volume <= 0x9F) || c.volume >= 0xC0;
    return note_ok && effect_ok && volume_ok;
}

} // namespace

TEST(IntroSong, KeepsToWhatThePlayerPlaysAndUsesAllOfIt) {
    Song* song = load_intro_song();
    ASSERT_NE(song, nullptr) << song_load_error();
    EXPECT_EQ(song->channel_count, 8);
    EXPECT_TRUE(song->flags & SONG_LINEAR_FREQUENCIES);
    EXPECT_EQ(song->default_bpm, 125);
    EXPECT_EQ(song->default_speed, 6);
    std::vector<int> counts(std::size(PLAYED_FEATURES), 0);
    for (int order = 0; order < song->song_length; order++) {
        const Pattern& p = pattern_at(song, order);
        for (int k = 0; k < p.rows * song->channel_count; k++) {
            const PatternCell& cell = p.cells[k];
            ASSERT_TRUE(played_by_the_player(cell)) << "order " << order << " cell " << k;
            // Instrument numbers start at 1 and 0 means none, so a number equal to the count is
            // still valid.
            ASSERT_LE(cell.instrument, song->instrument_count);
            for (size_t f = 0; f < std::size(PLAYED_FEATURES); f++) counts[f] += PLAYED_FEATURES[f].used(cell);
        }
    }
    for (size_t f = 0; f < std::size(PLAYED_FEATURES); f++) EXPECT_GT(counts[f], 0) << PLAYED_FEATURES[f].what;
    song_free(song);
}

TEST(IntroSong, HasBothSampleDepthsBothLoopKindsAndPanningEnvelopes) {
    loaded_sample_bits.clear();
    Song* song = load_intro_song(note_sample_bits);
    ASSERT_NE(song, nullptr) << song_load_error();
    std::set<int> bits(loaded_sample_bits.begin(), loaded_sample_bits.end());
    // Comparing whole sets fails on a missing depth as well as on an unexpected third one.
    EXPECT_EQ(bits, (std::set<int>{8, 16}));
    std::set<int> loops;
    int panning_with_sustain_and_loop = 0;
    for (int i = 0; i < song->instrument_count; i++) {
        const Instrument& ins = song->instruments[i];
        for (int s = 0; s < ins.sample_count; s++) loops.insert(ins.samples[s]->loop_mode);
        const int all = ENVELOPE_ON | ENVELOPE_SUSTAIN | ENVELOPE_LOOP;
        // The mask must come out equal to all three flags; a nonzero result would accept an
        // envelope with just one of them.
        if ((ins.panning_envelope_flags & all) == all) {
            panning_with_sustain_and_loop++;
            EXPECT_LT(ins.panning_sustain, ins.panning_point_count);
            EXPECT_LE(ins.panning_loop_start, ins.panning_loop_end);
            EXPECT_LT(ins.panning_loop_end, ins.panning_point_count);
        }
    }
    EXPECT_TRUE(loops.count(LOOP_FORWARD));
    EXPECT_TRUE(loops.count(LOOP_PINGPONG));
    EXPECT_GE(panning_with_sustain_and_loop, 2);
    song_free(song);
}

TEST(IntroSong, PlaysAtLeastNinetySecondsBeforeItLoops) {
    Song* song = load_intro_song();
    ASSERT_NE(song, nullptr) << song_load_error();
    // A restart after order 0 means the opening is heard once and the loop returns to a later
    // place.
    EXPECT_GT(song->restart_position, 0);
    EXPECT_LT(song->restart_position, song->song_length);
    EXPECT_GE(frames_before_loop(song), int64_t(90) * RATE);
    song_free(song);
}

TEST(IntroSong, RenderedByThePlayerItKeepsHeadroomAndNeverFallsSilent) {
    Song* song = load_intro_song();
    ASSERT_NE(song, nullptr) << song_load_error();
    int64_t frames = frames_before_loop(song) + int64_t(10) * RATE; // and on past the loop
    ASSERT_TRUE(music_output_open(RATE));
    headless_wave_keep_played(true);
    ASSERT_TRUE(song_play_without_thread(song));
    // A frame is two 16-bit samples, 4 bytes, so this is one block in bytes.
    uint32_t step = uint32_t(music_block_length()) * 4;
    // No thread runs, so this loop is the clock: the output moves on by one block, then the mixer
    // fills what is pending. The total is rounded up to whole blocks.
    for (int64_t played = 0; played < frames; played += music_block_length()) {
        headless_wave_advance(step);
        mix_pending_blocks();
    }
    const std::vector<int16_t>& sound = headless_wave_played();
    ASSERT_GE(int64_t(sound.size()), frames * 2);

    int64_t clipped = 0, quiet_run = 0, longest_quiet = 0;
    // Samples are interleaved, left at k and right at k + 1.
    for (size_t k = 0; k + 1 < sound.size(); k += 2) {
        for (int side = 0; side < 2; side++)
            if (sound[k + side] == 32767 || sound[k + side] == -32768) clipped++;
        // "silent": both sides within about -54 dB of full scale
        bool quiet = std::abs(sound[k]) < 64 && std::abs(sound[k + 1]) < 64;
        quiet_run = quiet ? quiet_run + 1 : 0;
        longest_quiet = std::max(longest_quiet, quiet_run);
    }
    // Fewer than one sample in 10,000 may clip, kept in integers. With 8,820,000 samples, 881
    // clipped ones pass and 882 fail.
    EXPECT_LT(clipped * 10000, int64_t(sound.size())) << clipped << " clipped of " << sound.size();
    EXPECT_LT(longest_quiet, int64_t(2) * RATE) << "frames without sound";
    std::printf("song: %lld frames rendered, %lld clipped samples, longest quiet stretch %lld frames\n",
                (long long)(sound.size() / 2), (long long)clipped, (long long)longest_quiet);

    // sound is a reference, not a copy, so everything that reads it comes before recording is
    // switched off.
    headless_wave_keep_played(false);
    song_free(song);
    music_output_close();
}
