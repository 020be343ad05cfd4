// Long playback in headless time: eight hours of a song across the wrap of
// the device's 32-bit byte count, every ring block mixed exactly once and in
// order; and a thousand play and stop cycles with the real mixing thread
// (run under the thread sanitizer by `make check`).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "tests/music/music_fixture.h"

namespace {

const int32_t RATE = 44100;

// One channel holds a looped note for the whole song, so a voice is mixed in
// every block, and a second one plays a note every 16 rows; the song loops.
XmSong steady_song() {
    XmSong xm = empty_song(2);
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 256; i++) frames.push_back(static_cast<int32_t>(90 * std::sin(i * 0.0491)));
    xm.instruments.push_back(xm_simple_instrument(frames, 1, 0, 256));
    cell_at(xm, 0, 0, 0) = XmCell{49, 1, 0, 0, 0};
    for (int32_t row = 0; row < 64; row += 16) cell_at(xm, 0, row, 1) = XmCell{61, 1, 0x30, 0, 0};
    return xm;
}

struct PlaybackFixture : ::testing::Test {
    Song* song = nullptr;
    void SetUp() override {
        headless_reset();
        use_resource_stream();
        ASSERT_TRUE(music_output_open(RATE));
        song = load_xm(steady_song());
        ASSERT_NE(song, nullptr) << song_load_error();
    }
    void TearDown() override {
        song_free(song);
        music_output_close();
        headless_reset();
    }
};

// A small deterministic generator for the device's uneven steps.
uint32_t next_random(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

TEST_F(PlaybackFixture, EightHoursAcrossTheByteCountWrapMixEveryBlockOnceInOrder) {
    ASSERT_TRUE(song_play_without_thread(song));
    const uint64_t block_bytes = static_cast<uint64_t>(block_length) * 4;
    const int32_t blocks = ring_block_count();
    const uint64_t eight_hours = 8ull * 3600 * RATE * 4;
    ASSERT_GT(eight_hours, 1ull << 32); // the byte count wraps on the way (after about 6.8 hours)

    uint64_t played = 0;        // bytes the device has played, counted without a wrap
    uint64_t blocks_played = 0; // whole blocks the device has finished
    uint32_t wraps = 0;
    uint32_t state = 12345;
    while (played < eight_hours) {
        // Like the thread's 5 ms polls with a stall now and then: from one
        // frame to about three blocks per step.
        uint32_t step = 4 * (1 + next_random(&state) % (3 * static_cast<uint32_t>(block_length)));
        uint32_t before = platform_wave_position();
        headless_wave_advance(step);
        if (platform_wave_position() < before) wraps++;
        played += step;
        uint64_t finished = played / block_bytes;
        int32_t mixed = mix_pending_blocks();
        // Exactly the blocks the device finished in this step, each once...
        ASSERT_EQ(static_cast<uint64_t>(mixed), finished - blocks_played) << "at byte " << played;
        blocks_played = finished;
        // ...in ring order, and no frame more or less than that.
        ASSERT_EQ(ring_write_block(), static_cast<int32_t>(blocks_played % static_cast<uint64_t>(blocks)));
        ASSERT_EQ(music_frames_mixed(), static_cast<uint64_t>(ring_length) + blocks_played * block_length);
    }
    EXPECT_EQ(wraps, 1u);
    EXPECT_EQ(platform_wave_position(), static_cast<uint32_t>(played));
    EXPECT_GT(song->restart_count, 100); // the song looped all along
    EXPECT_NE(mix_channels[0].sample, nullptr); // and its held note still sounds
}

TEST_F(PlaybackFixture, AThousandPlayAndStopCyclesWithTheMixingThread) {
    // The hand-over between the threads does not depend on the rate: the
    // lowest one keeps the prefill of each start short. The sleeps of the
    // mixing thread and of the stop's wait take a fiftieth of their time.
    ASSERT_TRUE(music_output_open(MIN_MIX_RATE));
    headless_set_sleep_divisor(50);
    const uint32_t block_bytes = static_cast<uint32_t>(block_length) * 4;
    for (int32_t i = 0; i < 1000; i++) {
        ASSERT_TRUE(song_play(song)) << i;
        switch (i % 4) {
        case 0: // stopped before the thread has run
            break;
        case 1: // stopped while the thread sleeps between polls
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            break;
        case 2: { // the device plays some blocks and the thread catches up
            headless_wave_advance(block_bytes * (1 + i % 7));
            while (!music_output_caught_up()) std::this_thread::sleep_for(std::chrono::microseconds(100));
            EXPECT_EQ(ring_write_block(), 1 + i % 7) << i;
            break;
        }
        default: // stopped while the thread may be inside a block
            headless_wave_advance(block_bytes * 3);
            break;
        }
        if (i % 100 == 99) {
            ASSERT_TRUE(song_free(song)) << i; // freeing stops the playback first
            song = load_xm(steady_song());
            ASSERT_NE(song, nullptr);
        } else {
            ASSERT_TRUE(song_stop(song)) << i;
        }
        ASSERT_EQ(playing_song, nullptr) << i;
        ASSERT_EQ(mix_buffer, nullptr) << i;
    }
}

} // namespace
