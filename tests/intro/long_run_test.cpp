// Long runs in headless time: many display losses and rebuilds leave the
// pictures as they were; a flood of key-downs is handled one per frame.
#include <gtest/gtest.h>

#include <vector>

#include "intro/intro.h"
#include "shell/shell.h"
#include "tests/support/headless_run.h"

namespace {

// FNV-1a over the colour bytes of a page (the top byte is not shown).
void hash_page(const uint32_t* pixels, int32_t row_bytes, uint32_t, void* user) {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            hash ^= pixels[size_t(y) * (row_bytes / 4) + x] & 0xFFFFFF;
            hash *= 1099511628211ull;
        }
    static_cast<std::vector<uint64_t>*>(user)->push_back(hash);
}

// Every frame of a scripted run, by hash; losses are injected every seven frames.
std::vector<uint64_t> run_with_losses(int losses) {
    fresh_machine_with_stand_ins(777);
    std::vector<uint64_t> hashes;
    headless_set_flip_hook(hash_page, &hashes);
    for (int i = 0; i < losses; i++) script_at(uint32_t(5 + 7 * i), i % 2 ? SCRIPT_LOSE_WRONG_MODE : SCRIPT_LOSE);
    script_at(5 + 7 * 100 + 3, SCRIPT_KEY, KEY_ESCAPE);
    EXPECT_EQ(app_main(), 1);
    EXPECT_EQ(headless_restore_calls(), losses);
    EXPECT_TRUE(headless_error_boxes().empty());
    return hashes;
}

TEST(LongRun, HundredLossesHalfRebuildsLeaveEveryFrameAsItWas) {
    std::vector<uint64_t> steady = run_with_losses(0);
    std::vector<uint64_t> lossy = run_with_losses(100);
    ASSERT_EQ(steady.size(), lossy.size());
    for (size_t i = 0; i < steady.size(); i++) ASSERT_EQ(steady[i], lossy[i]) << "frame " << i;
}

struct FloodLog {
    std::vector<uint32_t> pumps_at_flip;
};

void log_pumps(const uint32_t*, int32_t, uint32_t, void* user) {
    static_cast<FloodLog*>(user)->pumps_at_flip.push_back(headless_pump_count());
}

TEST(LongRun, TenThousandKeyDownsAreHandledOnePerFrame) {
    fresh_machine_with_stand_ins(0);
    FloodLog log;
    headless_set_flip_hook(log_pumps, &log);
    const uint32_t FLOOD = 10000;
    for (uint32_t i = 0; i < FLOOD; i++) script_at(10, SCRIPT_KEY, i % 2 ? KEY_RIGHT : KEY_LEFT);
    script_at(10, SCRIPT_KEY, KEY_ESCAPE); // queued behind the flood
    EXPECT_EQ(app_main(), 1);
    // The loop drew one frame between any two messages: no frame was stalled.
    for (size_t i = 1; i < log.pumps_at_flip.size(); i++) ASSERT_EQ(log.pumps_at_flip[i], log.pumps_at_flip[i - 1] + 1);
    // The Escape behind the flood was reached after 10,000 frames, then the
    // wipe and the end picture took their 402.
    EXPECT_EQ(headless_flip_count(), 10u + FLOOD + 201 + 201);
    EXPECT_TRUE(rotate_speed >= -3 && rotate_speed <= 3);
}

} // namespace
