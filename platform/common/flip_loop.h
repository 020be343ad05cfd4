// flip_loop.h - the one loop around the flip pacing (flip_pacing.h) that
// every backend's flip runs, with the backend's own few operations: its
// clock, its sleep, its present and its wait for a vertical blank.
//
// Displays come in two kinds:
//   - the present waits for the blank itself (SDL with vsync, DirectDraw's
//     flip): flip_loop_run sleeps on the clock until the picture is due,
//     presents it, and at a multiple of 60 Hz holds it for its blanks,
//     watching all the while whether the presents really wait
//     (flip_pacing_watch);
//   - the backend waits for each blank first and then presents at once (the
//     page's animation frames, the headless backend's simulated display):
//     it asks flip_loop_at_blank at each blank, by the blank's own time. The
//     page's wait suspends the program, which works only along direct calls,
//     so these backends keep the wait in their own loop.
#pragma once

#include <cstdint>

#include "platform/common/flip_pacing.h"

struct FlipOps {
    // Microseconds on the backend's clock (any origin, counting up).
    int64_t (*clock_us)();
    void (*sleep_ms)(uint32_t ms);
    // Shows the back buffer, waiting for the blank where the display does.
    void (*present)();
    // Waits for the next blank with the shown picture kept.
    void (*wait_blank)();
    // Waits for the blank a present lands on, where the present returns
    // before it (DirectDraw's flip); null where the present waited already.
    void (*land_on_blank)();
};

struct FlipLoop {
    uint32_t refresh_hz = 0; // the rate the flips are paced for; the watch and
                             // a backend that measures its display may change it
    FlipPacing pacing;
};

// One flip where the present waits for its blank: waits until the picture is
// due, presents it, and returns when the next one may be drawn.
void flip_loop_run(FlipLoop* loop, const FlipOps& ops);
// One blank where the backend waits for the blanks: the one that came at
// now_us. True when the new picture goes out at it (the backend presents it
// now), false when the shown one stays for it.
bool flip_loop_at_blank(FlipLoop* loop, int64_t now_us);
