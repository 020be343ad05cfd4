// flip_pacing_test.cpp - the 60-a-second pacing of flips over simulated
// displays: vertical blanks at each refresh rate, or a loop without vertical
// sync that sleeps as long as it is told.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/common/flip_pacing.h"

namespace {

const int64_t SECOND_US = 1000000;

// When each present happened, in microseconds, over `seconds` of a display at
// refresh_hz. With vertical sync the loop asks at every blank; without it, it
// draws for draw_us and sleeps the wait it is told. stall_at_us, when not 0,
// holds the loop up once for stall_us (blanks then go by unasked).
std::vector<int64_t> simulate(uint32_t refresh_hz, int seconds, int64_t draw_us = 1000, int64_t stall_at_us = 0,
                              int64_t stall_us = 0) {
    FlipPacing pacing;
    std::vector<int64_t> presents;
    const int64_t end = seconds * SECOND_US;
    bool stalled = false;
    if (refresh_hz) {
        for (int64_t blank = 0;; blank++) {
            int64_t now = blank * SECOND_US / refresh_hz;
            if (now >= end) break;
            if (stall_at_us && !stalled && now >= stall_at_us) {
                stalled = true;
                blank += stall_us * refresh_hz / SECOND_US;
                continue;
            }
            FlipDecision decision = flip_pacing_decide(refresh_hz, pacing, now);
            if (decision.present) {
                flip_pacing_presented(refresh_hz, &pacing, now);
                presents.push_back(now);
            } else {
                flip_pacing_skipped(&pacing);
            }
        }
        return presents;
    }
    for (int64_t now = 0; now < end;) {
        if (stall_at_us && !stalled && now >= stall_at_us) {
            stalled = true;
            now += stall_us;
        }
        FlipDecision decision = flip_pacing_decide(0, pacing, now);
        if (decision.present) {
            flip_pacing_presented(0, &pacing, now);
            presents.push_back(now);
            now += draw_us;
        } else {
            EXPECT_GT(decision.wait_us, 0);
            now += decision.wait_us;
        }
    }
    return presents;
}

std::vector<int> per_second(const std::vector<int64_t>& presents, int seconds) {
    std::vector<int> counts(seconds, 0);
    for (int64_t t : presents) counts[t / SECOND_US]++;
    return counts;
}

struct RateCase {
    uint32_t refresh_hz;
    int per_second; // presents each second, give or take one
    uint32_t blanks_apart; // exact spacing in blanks, 0 when paced by the clock
};

TEST(FlipPacing, PresentsSixtyASecondAtEveryRateAndNeverMoreThanTheDisplayGives) {
    const RateCase cases[] = {
        {50, 50, 1}, {60, 60, 1}, {75, 60, 0}, {120, 60, 2}, {144, 60, 0}, {165, 60, 0}, {240, 60, 4}, {0, 60, 0},
    };
    const int seconds = 20;
    for (const RateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refresh_hz << " Hz");
        std::vector<int64_t> presents = simulate(c.refresh_hz, seconds);
        for (int count : per_second(presents, seconds)) {
            EXPECT_GE(count, c.per_second - 1);
            EXPECT_LE(count, c.per_second + 1);
        }
        // No drift: the whole run has the rate's count, to one present.
        EXPECT_NEAR(double(presents.size()), double(seconds * c.per_second), 1.0);
        for (size_t i = 1; i < presents.size(); i++) {
            int64_t apart = presents[i] - presents[i - 1];
            if (c.blanks_apart) {
                int64_t blanks = (presents[i] * c.refresh_hz + SECOND_US / 2) / SECOND_US -
                                 (presents[i - 1] * c.refresh_hz + SECOND_US / 2) / SECOND_US;
                ASSERT_EQ(blanks, int64_t(c.blanks_apart)) << "present " << i;
            } else {
                // Each present lands on the blank nearest its due time, so
                // two are never closer than 1/60 s less one blank.
                int64_t early = c.refresh_hz ? SECOND_US / c.refresh_hz : 0;
                ASSERT_GE(apart, SECOND_US / 60 - early) << "present " << i;
            }
        }
    }
}

TEST(FlipPacing, StallStartsAFreshScheduleWithoutABurst) {
    for (uint32_t hz : {0u, 144u}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        std::vector<int64_t> presents = simulate(hz, 4, 1000, 2 * SECOND_US, 250000);
        int64_t early = hz ? SECOND_US / hz : 0;
        for (size_t i = 1; i < presents.size(); i++)
            ASSERT_GE(presents[i] - presents[i - 1], SECOND_US / 60 - early) << "present " << i;
        // The two seconds before the stall and the 1.75 after it are all paced.
        EXPECT_NEAR(double(presents.size()), 60 * 3.75, 2.0);
    }
}

TEST(FlipPacing, ClockPathReportsTheWaitAndKeepsTheScheduleThroughLateFrames) {
    FlipPacing pacing;
    ASSERT_TRUE(flip_pacing_decide(0, pacing, 5000).present); // the first picture goes out at once
    flip_pacing_presented(0, &pacing, 5000);
    FlipDecision early = flip_pacing_decide(0, pacing, 6000);
    EXPECT_FALSE(early.present);
    EXPECT_EQ(early.wait_us, 5000 + 16666 - 6000);
    // 10 ms late: presented, and the next one is still due on the old schedule.
    flip_pacing_presented(0, &pacing, 5000 + 16666 + 10000);
    EXPECT_EQ(flip_pacing_due_us(pacing), 5000 + 33333);
    // More than a frame late: the schedule starts from that present.
    flip_pacing_presented(0, &pacing, 5000 + 33333 + 20000);
    EXPECT_EQ(flip_pacing_due_us(pacing), 5000 + 33333 + 20000 + 16666);
}

TEST(FlipPacing, PresentsThatWaitForNoBlankFallBackToTheClock) {
    struct Case {
        uint32_t refresh_hz;
        int64_t apart_us; // between presents
        uint32_t after;   // the rate to pace for after 20 presents
    };
    const Case cases[] = {
        {60, 16667, 60},  // waits for every blank
        {120, 8333, 120}, // a present and its repeat, a blank each
        {60, 9000, 60},   // a blank that comes early is still a wait
        {60, 1000, 0},    // Wine: a thousand flips a second
        {240, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refresh_hz << " Hz, " << c.apart_us << " us apart");
        FlipPacing pacing;
        uint32_t rate = c.refresh_hz;
        for (int i = 1; i <= 20; i++) rate = flip_pacing_watch(c.refresh_hz, &pacing, i * c.apart_us);
        EXPECT_EQ(rate, c.after);
    }
    // A few quick ones in a row (a queue filling up) are not enough.
    FlipPacing pacing;
    uint32_t rate = 0;
    for (int i = 1; i <= 5; i++) rate = flip_pacing_watch(60, &pacing, 100 + i * 100);
    for (int i = 1; i <= 20; i++) rate = flip_pacing_watch(60, &pacing, 1000 + i * 16667);
    EXPECT_EQ(rate, 60u);
}

} // namespace
