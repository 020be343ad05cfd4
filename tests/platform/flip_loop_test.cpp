// flip_loop_test.cpp - the flip loop every backend runs (flip_loop.h), over
// simulated displays: one whose present waits for the next vertical blank
// (or, without vsync or when the waits are not real, returns at once), and
// one whose backend waits for each blank before it asks. Each case draws
// for a while before every flip and counts the new pictures shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/common/flip_loop.h"

namespace {

const int64_t SECOND_US = 1000000;

// The simulated machine: a clock, a display refreshing at hz (0: none), and
// whether a present really waits for its blank.
struct Display {
    int64_t now_us = 0;
    uint32_t hz = 0;
    bool waits = true;
    std::vector<int64_t> pictures; // when each new picture was shown
    int repeats = 0;               // presents of a picture already shown
};
Display display;

// The next blank after now, on the display's own grid.
int64_t next_blank_us() {
    int64_t index = display.now_us * display.hz / SECOND_US + 1;
    return (index * SECOND_US + display.hz - 1) / display.hz;
}

int64_t clock_now() { return display.now_us; }
void sleep_for(uint32_t ms) { display.now_us += int64_t(ms) * 1000; }
void wait_for_blank() {
    if (display.hz && display.waits) display.now_us = next_blank_us();
}
void present() {
    wait_for_blank();
    display.pictures.push_back(display.now_us);
}
void present_again() {
    wait_for_blank();
    display.repeats++;
}

// The other kind: the blank comes first, and the decision is taken at its
// time; the new picture is shown at once.
void flip_at_blanks(FlipLoop* loop) {
    do {
        display.now_us = next_blank_us();
    } while (!flip_loop_at_blank(loop, display.now_us));
    display.pictures.push_back(display.now_us);
}

struct LoopCase {
    const char* name;
    uint32_t hz;
    bool waits;       // the present waits for the blank
    bool blank_first; // the backend waits for each blank before deciding
    uint32_t told_hz; // the rate the loop is told at the start
    uint32_t pictures_per_second_low, pictures_per_second_high;
    bool even; // every picture exactly 1/60 s (to the microsecond) after the one before
};

class FlipLoopRun : public ::testing::TestWithParam<LoopCase> {};

TEST_P(FlipLoopRun, ShowsSixtyPicturesASecond) {
    const LoopCase& c = GetParam();
    display = Display();
    display.hz = c.hz;
    display.waits = c.waits;
    FlipLoop loop;
    loop.refresh_hz = c.told_hz;
    const FlipOps ops = {clock_now, sleep_for, present, present_again, nullptr};
    // Three seconds, the first to settle; 3 ms of drawing before each flip.
    while (display.now_us < 3 * SECOND_US) {
        display.now_us += 3000;
        if (c.blank_first)
            flip_at_blanks(&loop);
        else
            flip_loop_run(&loop, ops);
    }
    std::vector<int64_t> counted;
    for (int64_t at : display.pictures) {
        if (at >= SECOND_US && at < 3 * SECOND_US) counted.push_back(at);
    }
    EXPECT_GE(counted.size(), 2 * c.pictures_per_second_low);
    EXPECT_LE(counted.size(), 2 * c.pictures_per_second_high);
    for (size_t i = 1; c.even && i < counted.size(); i++) {
        int64_t gap = counted[i] - counted[i - 1];
        ASSERT_TRUE(gap == SECOND_US / 60 || gap == SECOND_US / 60 + 1) << "gap " << gap << " at " << i;
    }
    if (!c.waits) {
        EXPECT_EQ(loop.refresh_hz, 0u) << "presents that wait for nothing are paced by the clock";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FlipLoopRun,
    ::testing::Values(LoopCase{"SixtyHertz", 60, true, false, 60, 60, 60, true},
                      LoopCase{"FiftyHertzShowsEveryBlank", 50, true, false, 50, 50, 50, false},
                      LoopCase{"HundredTwentyHoldsEachPictureTwoBlanks", 120, true, false, 120, 60, 60, true},
                      LoopCase{"TwoHundredForty", 240, true, false, 240, 60, 60, true},
                      LoopCase{"HundredFortyFourByTheClock", 144, true, false, 144, 59, 61, false},
                      LoopCase{"NoVsyncByTheClock", 0, true, false, 0, 59, 61, false},
                      LoopCase{"WaitsThatAreNotRealFallToTheClock", 120, false, false, 120, 59, 61, false},
                      LoopCase{"BlankFirstAtHundredTwenty", 120, true, true, 120, 60, 60, true},
                      LoopCase{"BlankFirstAtSixty", 60, true, true, 60, 60, 60, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlipLoop, HoldingAPictureRepeatsItsPresentOncePerExtraBlank) {
    display = Display();
    display.hz = 120;
    FlipLoop loop;
    loop.refresh_hz = 120;
    const FlipOps ops = {clock_now, sleep_for, present, present_again, nullptr};
    for (int i = 0; i < 30; i++) flip_loop_run(&loop, ops);
    EXPECT_EQ(display.pictures.size(), 30u);
    EXPECT_EQ(display.repeats, 30) << "each picture is shown for two blanks";
}

} // namespace
