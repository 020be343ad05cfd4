// flip_pacing.h - when a flip shows its picture, so that the intro runs at 60
// frames a second on any display.
//
// The intro moves everything by a fixed step per frame, as it did on the
// 60 Hz mode it was made for; a faster display would run it faster. Every
// backend asks here, before each vertical blank (or, without vertical sync,
// before each flip), whether the new picture goes out now:
//   - below 61 Hz every blank presents (60 Hz, a 50 Hz television);
//   - at a multiple of 60 Hz (120, 180, 240) every k-th blank presents,
//     k = rate / 60, so the pictures are exactly evenly spaced;
//   - at any other rate (75, 144, 165) and without vertical sync (rate 0) the
//     clock paces the presents to 60 a second: each one is due 1/60 s after
//     the previous one was due, so no error builds up, and a present more
//     than a frame late starts the schedule afresh instead of catching up
//     with a burst.
// Pure: the caller keeps the state and reads the clock (microseconds, any
// origin, counting up).
#pragma once

#include <cstdint>

const uint32_t PACED_RATE = 60; // presents per second

struct FlipPacing {
    bool started = false;     // a picture was presented already
    int64_t anchor_us = 0;    // when the schedule began
    uint32_t presents = 0;    // presents due since the anchor; the next one is due at
                              // anchor + presents / 60 s
    uint32_t blanks_skipped = 0; // blanks passed without a present since the last one
    int64_t last_wait_us = 0;    // when the last present (or repeat) returned
    uint32_t quick_waits = 0;    // presents in a row that waited for no blank
};

struct FlipDecision {
    bool present;    // show the new picture at this blank (or now)
    int64_t wait_us; // when not: how long until it may go out (0 when counted in blanks)
};

// refresh_hz: the display's refresh rate, 0 when unknown or without vertical sync.
FlipDecision flip_pacing_decide(uint32_t refresh_hz, const FlipPacing& pacing, int64_t now_us);
// The picture was presented; now_us is the time the decision was made.
void flip_pacing_presented(uint32_t refresh_hz, FlipPacing* pacing, int64_t now_us);
// A blank went by with the old picture still shown.
void flip_pacing_skipped(FlipPacing* pacing);
// Keeps watch on whether presents really wait for the blanks; call it each
// time a present (or a repeated one) returns. Eight in a row that come less
// than half a blank apart mean they do not (Wine's DirectDraw, a driver that
// ignores vsync): the result is then 0, the rate that paces by the clock,
// else refresh_hz.
uint32_t flip_pacing_watch(uint32_t refresh_hz, FlipPacing* pacing, int64_t now_us);
// When the next present is due (meaningful once started, on the clock path).
int64_t flip_pacing_due_us(const FlipPacing& pacing);
// Pictures a second at that refresh rate: the rate itself below 61 Hz, else 60.
uint32_t flip_pacing_rate(uint32_t refresh_hz);
// True when the refresh rate is paced by the clock (not every blank, not every k-th).
bool flip_pacing_by_clock(uint32_t refresh_hz);
