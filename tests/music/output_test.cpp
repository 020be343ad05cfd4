// Tests for the audio output: sizes from the rate and the ring length, the
// block fill with ticks across blocks, the song's loop found while playing
// and by the sequencer alone, the mixing thread and its stop, the wrap of the
// device's byte count, and playing a second song.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/music/music_fixture.h"
#include "tests/support/memory_limit.h"

namespace {

XmSong test_song(uint16_t bpm = 125) {
    XmSong xm = empty_song(4);
    xm.bpm = bpm;
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 2000; i++) frames.push_back(static_cast<int32_t>(100 * std::sin(i * 0.05)));
    xm.instruments.push_back(xm_simple_instrument(frames, 1, 0, 2000));
    for (int32_t row = 0; row < 64; row += 2) {
        cell_at(xm, 0, row, row % 4) = XmCell{static_cast<uint8_t>(37 + row % 24), 1, 0, 0, 0};
    }
    return xm;
}

struct OutputFixture : ::testing::Test {
    Song* song = nullptr;
    void SetUp() override {
        headless_reset();
        use_resource_stream();
        ASSERT_TRUE(music_output_open(44100));
    }
    void TearDown() override {
        music_fail_allocation(0);
        song_free(song);
        music_output_close();
        headless_reset();
    }
    void load(const XmSong& xm) {
        song = load_xm(xm);
        ASSERT_NE(song, nullptr) << song_load_error();
    }
    // Lets the device play blocks and mixes behind it, as the thread would.
    std::vector<int16_t> play_blocks(int32_t blocks) {
        headless_wave_keep_played(false);
        headless_wave_keep_played(true);
        for (int32_t b = 0; b < blocks; b++) {
            headless_wave_advance(static_cast<uint32_t>(block_length) * 4);
            EXPECT_EQ(mix_pending_blocks(), 1);
        }
        std::vector<int16_t> played = headless_wave_played();
        headless_wave_keep_played(false);
        return played;
    }
};

TEST(OutputSizes, FromTheRate) {
    struct Case {
        int32_t rate, block, ring, ramp;
    } cases[] = {{22050, 444, 44400, 64}, {44100, 884, 88400, 128}, {48000, 960, 96000, 139}};
    use_resource_stream();
    for (const Case& c : cases) {
        ASSERT_TRUE(music_output_open(c.rate));
        EXPECT_EQ(block_length, c.block) << c.rate;
        EXPECT_EQ(ring_length, c.ring) << c.rate;
        EXPECT_EQ(ring_block_count(), 100) << c.rate;
        EXPECT_EQ(ramp_length, c.ramp) << c.rate;
        EXPECT_EQ(ramp_step_scale, 1.0f / c.ramp);
        EXPECT_TRUE(headless_wave_is_open());
        EXPECT_EQ(headless_wave_rate(), static_cast<uint32_t>(c.rate));
        music_output_close();
        EXPECT_FALSE(headless_wave_is_open());
    }
    // A shorter ring: the same blocks, fewer of them.
    ASSERT_TRUE(music_output_open(44100, 100));
    EXPECT_EQ(music_block_length(), 884);
    EXPECT_EQ(ring_length, 8840);
    EXPECT_EQ(ring_block_count(), 10);
    ASSERT_TRUE(music_output_open(44100));
    EXPECT_EQ(ring_block_count(), 100);
    music_output_close();
}

TEST(OutputSizes, OpenFailsWithoutADeviceOrAUsableRate) {
    headless_reset();
    use_resource_stream();
    headless_fail_step(FAIL_WAVE_OPEN);
    EXPECT_FALSE(music_output_open(44100));
    headless_reset();
    EXPECT_FALSE(music_output_open(0));
    EXPECT_FALSE(music_output_open(-44100));
    EXPECT_FALSE(music_output_open(MAX_MIX_RATE + 1));
    EXPECT_FALSE(music_output_open(44100, 19)); // not even one block
    EXPECT_FALSE(headless_wave_is_open());
}

std::vector<uint64_t> tick_frames;

void recording_tick(Song* song) {
    tick_frames.push_back(music_frames_mixed());
    song_tick(song);
    if (tick_frames.size() == 5) song_set_bpm(song, 125); // a tempo change inside a tick sets that tick
}

TEST_F(OutputFixture, TicksFallOnExactFramesAcrossBlocks) {
    load(test_song(121));
    tick_frames.clear();
    song->tick_callback = recording_tick;
    ASSERT_TRUE(song_play_without_thread(song));
    EXPECT_EQ(ring_write_block(), 0);
    ASSERT_GT(tick_frames.size(), 10u);
    EXPECT_EQ(tick_frames[0], 0u); // the first tick at the very start
    for (size_t i = 1; i < 5; i++) EXPECT_EQ(tick_frames[i] - tick_frames[i - 1], 911u) << i;
    for (size_t i = 5; i < tick_frames.size(); i++) EXPECT_EQ(tick_frames[i] - tick_frames[i - 1], 882u) << i;
    // 100 blocks of 884 frames: what is left of the last tick carries over.
    EXPECT_EQ(music_frames_mixed(), 88400u);
    EXPECT_EQ(song->samples_left_in_tick, static_cast<int32_t>(tick_frames.back() + 882 - 88400));
}

int64_t loop_seen_at = -1;

void loop_watching_tick(Song* song) {
    int32_t restarts = song->restart_count;
    song_tick(song);
    if (loop_seen_at < 0 && song->restart_count > restarts) loop_seen_at = static_cast<int64_t>(music_frames_mixed());
}

TEST_F(OutputFixture, TheSequencerAloneFindsTheFrameWherePlaybackLoops) {
    // Two orders with a tempo change on the way, restart at the second order.
    XmSong xm = test_song(121);
    xm.song_length = 2;
    xm.orders = {0, 0};
    xm.restart = 1;
    xm.patterns[0].rows = 20;
    cell_at(xm, 0, 7, 3) = XmCell{0, 0, 0, 0x0F, 150};
    load(xm);
    // Playing finds the loop while mixing.
    loop_seen_at = -1;
    song->tick_callback = loop_watching_tick;
    ASSERT_TRUE(song_play_without_thread(song));
    std::vector<int16_t> first = play_blocks(200);
    ASSERT_GE(loop_seen_at, 0);
    EXPECT_EQ(music_loop_frame(), loop_seen_at); // the player notes it too
    // Two orders of 20 rows at speed 6: 7 rows at 121 BPM (911 frames a
    // tick), then 13 + 20 at 150 (735); then back from the last order.
    EXPECT_EQ(loop_seen_at, 7 * 6 * 911 + 33 * 6 * 735);
    EXPECT_EQ(song_frames_until_loop(song, 10000000), loop_seen_at); // it stops the playback
    EXPECT_EQ(playing_song, nullptr);
    EXPECT_EQ(song_frames_until_loop(song, 1000), 1000); // a limit before the loop
    EXPECT_EQ(song_frames_until_loop(nullptr, 1000), -1);
    // The song then plays from its start as before: the same sound.
    ASSERT_TRUE(song_play_without_thread(song));
    EXPECT_EQ(play_blocks(200), first);
}

TEST_F(OutputFixture, PlayingFromABlockGivesWhatPlayingFromTheStartGivesThere) {
    // Three samples (a short forward loop, a ping-pong loop, one without a
    // loop that stops), notes with volume and panning changes that ramp
    // across block boundaries, a tempo change on the way.
    XmSong xm = test_song(121);
    std::vector<int32_t> saw, bump;
    for (int32_t i = 0; i < 300; i++) saw.push_back((i * 37) % 200 - 100);
    for (int32_t i = 0; i < 900; i++) bump.push_back(static_cast<int32_t>(90 * std::sin(i * 0.013)));
    xm.instruments.push_back(xm_simple_instrument(saw, 2, 40, 77));
    xm.instruments.push_back(xm_simple_instrument(bump));
    for (int32_t row = 1; row < 64; row += 3) {
        cell_at(xm, 0, row, row % 4) = XmCell{static_cast<uint8_t>(30 + row % 40), 2,
                                             static_cast<uint8_t>(0x10 + row % 0x40), 0x08,
                                             static_cast<uint8_t>(row * 4)};
        cell_at(xm, 0, row + 1, (row + 2) % 4) = XmCell{static_cast<uint8_t>(50 + row % 20), 3, 0, 0, 0};
    }
    cell_at(xm, 0, 30, 3).effect = 0x0F;
    cell_at(xm, 0, 30, 3).param = 140;
    load(xm);
    ASSERT_TRUE(song_play_without_thread(song));
    const int32_t blocks = 260;
    std::vector<int16_t> whole = play_blocks(blocks);
    size_t block_samples = static_cast<size_t>(block_length) * 2;
    for (int32_t first : {1, 7, 99, 100, 181}) {
        ASSERT_TRUE(song_play_from_block(song, first));
        EXPECT_EQ(music_frames_mixed(), static_cast<uint64_t>(first + ring_block_count()) * block_length);
        std::vector<int16_t> rest = play_blocks(blocks - first);
        ASSERT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + static_cast<ptrdiff_t>(first * block_samples)))
            << "from block " << first;
    }
    EXPECT_FALSE(song_play_from_block(song, -1));
    EXPECT_FALSE(song_play_from_block(nullptr, 0));
}

TEST_F(OutputFixture, PlaybackStartsFreshAndPrefillsTheRing) {
    load(test_song());
    for (ChannelState& c : channel_states) c.volume = 99;
    song->tick = 4;
    song->row = 9;
    ASSERT_TRUE(song_play_without_thread(song));
    EXPECT_EQ(playing_song, song);
    EXPECT_EQ(song->bpm, 125);
    EXPECT_EQ(song->samples_per_tick, 882);
    EXPECT_EQ(channel_states[4].volume, 99); // beyond the song's 4 channels: untouched
    EXPECT_EQ(channel_states[0].mix_channel == &mix_channels[0] ||
                  channel_states[0].mix_channel == &mix_channels[MAX_CHANNELS], true);
    // 88400 frames = 100 ticks and 200 rows at speed 6... the ring holds the song's first two seconds.
    int32_t loud = 0;
    for (int32_t i = 0; i < ring_length * 2; i++) loud += ring_samples[i] != 0;
    EXPECT_GT(loud, ring_length / 2);
    EXPECT_TRUE(song_stop(song));
    EXPECT_EQ(playing_song, nullptr);
    EXPECT_FALSE(song_stop(nullptr));
    EXPECT_FALSE(song_play(nullptr));
}

TEST_F(OutputFixture, TheByteCountNamesTheBlockToMix) {
    load(test_song());
    ASSERT_TRUE(song_play_without_thread(song));
    headless_wave_advance(3 * 353600 + 884 * 4); // three whole rings and one block
    EXPECT_EQ(mix_pending_blocks(), 1);
    EXPECT_EQ(ring_write_block(), 1);
    EXPECT_EQ(mix_pending_blocks(), 0);
    headless_wave_advance(884 * 4 - 4); // not yet past block 1
    EXPECT_EQ(mix_pending_blocks(), 0);
    headless_wave_advance(4);
    EXPECT_EQ(mix_pending_blocks(), 1);
}

TEST_F(OutputFixture, TheByteCountsWrapNeitherSkipsNorRepeatsABlock) {
    load(test_song());
    ASSERT_TRUE(song_play_without_thread(song));
    std::vector<int16_t> reference = play_blocks(150);
    song_stop(song);

    ASSERT_TRUE(song_play_without_thread(song));
    // Whole rings until just below 2^32 bytes: the place in the ring stays at block 0.
    uint32_t rings = 0xFFFFFFFFu / 353600;
    headless_wave_advance(rings * 353600);
    EXPECT_EQ(mix_pending_blocks(), 0);
    EXPECT_GT(platform_wave_position(), 0xFFFFFFFFu - 353600);
    std::vector<int16_t> played = play_blocks(150); // crosses the wrap after about 85 blocks
    EXPECT_LT(platform_wave_position(), 150u * 3536);
    EXPECT_EQ(played, reference);
}

TEST_F(OutputFixture, TheMixingThreadRefillsWhatTheDeviceHasPlayed) {
    load(test_song());
    ASSERT_TRUE(song_play_without_thread(song));
    std::vector<int16_t> reference = play_blocks(120);
    song_stop(song);

    ASSERT_TRUE(song_play(song));
    headless_wave_keep_played(true);
    for (int32_t b = 0; b < 120; b++) {
        headless_wave_advance(884 * 4);
        while (!music_output_caught_up()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ring_write_block(), 20);
    std::vector<int16_t> played = headless_wave_played();
    headless_wave_keep_played(false);
    EXPECT_EQ(played, reference);
    EXPECT_TRUE(song_stop(song));
}

TEST_F(OutputFixture, StopRightAfterPlayAndManyCycles) {
    load(test_song());
    EXPECT_TRUE(song_stop(song)); // before any playback: nothing to stop, nothing to release
    for (int32_t i = 0; i < 20; i++) {
        ASSERT_TRUE(song_play(song)) << i;
        if (i % 2) std::this_thread::sleep_for(std::chrono::milliseconds(7));
        ASSERT_TRUE(song_stop(song)) << i;
        EXPECT_EQ(ring_write_block(), 0) << i; // the device did not move: nothing was mixed
        EXPECT_EQ(mix_buffer, nullptr);
    }
}

TEST_F(OutputFixture, ASecondSongNeverReachesTheFirstOnesSamples) {
    Song* first = load_xm(test_song());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(song_play_without_thread(first));
    play_blocks(10);
    ASSERT_TRUE(song_free(first)); // stops the playback
    EXPECT_EQ(playing_song, nullptr);
    XmSong other = test_song();
    other.channels = 2;
    load(other);
    ASSERT_TRUE(song_play_without_thread(song));
    for (const MixChannel& voice : mix_channels) {
        if (!voice.sample) continue;
        EXPECT_EQ(voice.sample, song->instruments[0].samples[0]) << voice.index;
    }
    play_blocks(10); // under the address sanitizer a stale voice would read freed memory here
}

TEST_F(OutputFixture, PlayWithoutOutputOrMemoryFails) {
    load(test_song());
    music_output_close();
    EXPECT_FALSE(song_play(song));
    EXPECT_EQ(playing_song, nullptr);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve memory beyond any address-space limit";
#else
    ASSERT_TRUE(music_output_open(44100));
    ASSERT_TRUE(music_output_open(44100, 100000)); // a ring of about 35 MB and its 70 MB float image
    // far below what the process already holds
    if (!memory_limit_set(64ull << 20)) GTEST_SKIP() << "this system cannot cap a process's memory";
    bool played = song_play(song);
    memory_limit_clear();
    EXPECT_FALSE(played);
    EXPECT_EQ(playing_song, nullptr);
    EXPECT_EQ(mix_buffer, nullptr);
#endif
}

// Every allocation song_play makes, failed in turn through the output's
// hook (the first, then the second, ... until one play gets through): the
// play fails, holds nothing it should not, and the next play works.
TEST_F(OutputFixture, EachAllocationOfThePlayCanFail) {
    load(test_song());
    int32_t failed = 0;
    bool got_through = false;
    for (int32_t n = 1; n <= 10 && !got_through; n++) {
        ASSERT_TRUE(music_output_open(44100)); // a fresh output: no ring yet
        ASSERT_EQ(music_output_allocations(), 0) << "allocation " << n;
        music_fail_allocation(n);
        bool played = song_play(song);
        music_fail_allocation(0);
        if (played) {
            got_through = true;
            EXPECT_TRUE(song_stop(song));
            continue;
        }
        failed++;
        EXPECT_EQ(playing_song, nullptr) << "allocation " << n;
        EXPECT_EQ(mix_buffer, nullptr) << "allocation " << n;
        EXPECT_FALSE(music_playing()) << "allocation " << n;
        // At most the ring stays, kept for the next play until the output closes.
        EXPECT_EQ(music_output_allocations(), ring_samples ? 1 : 0) << "allocation " << n;
        // The next play gets through and has mixed the song's start.
        ASSERT_TRUE(song_play(song)) << "after allocation " << n;
        EXPECT_EQ(music_output_allocations(), 2);
        EXPECT_TRUE(std::any_of(ring_samples, ring_samples + 2 * ring_length, [](int16_t v) { return v != 0; }));
        EXPECT_TRUE(song_stop(song));
        EXPECT_EQ(music_output_allocations(), 1) << "the ring stays until the output closes";
        music_output_close();
        EXPECT_EQ(music_output_allocations(), 0) << "allocation " << n;
    }
    EXPECT_TRUE(got_through) << "no play got through with only one allocation failed";
    EXPECT_GE(failed, 2) << "the play allocates its ring and its float image, and each can fail";
    music_output_close();
    EXPECT_EQ(music_output_allocations(), 0);
}

} // namespace
