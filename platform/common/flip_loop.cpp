// flip_loop.cpp - the flip of every backend around the 60-a-second pacing
// (flip_loop.h). Relies on the backend's operations and flip_pacing alone.
#include "platform/common/flip_loop.h"

// Each blank is waited for, then decided by its own time.
static void flip_at_blanks(FlipLoop* loop, const FlipOps& ops) {
    for (;;) {
        int64_t now = ops.wait_blank();
        if (flip_pacing_decide(loop->refresh_hz, loop->pacing, now).present) {
            ops.present();
            flip_pacing_presented(loop->refresh_hz, &loop->pacing, now);
            return;
        }
        flip_pacing_skipped(&loop->pacing);
    }
}

// The present waits for its own blank: sleep until the picture is due (with
// vsync the present then waits for the blank nearest that time), present,
// and keep watching whether the presents really wait.
static void flip_by_present(FlipLoop* loop, const FlipOps& ops) {
    int64_t now = ops.clock_us();
    for (;;) {
        FlipDecision decision = flip_pacing_decide(loop->refresh_hz, loop->pacing, now);
        if (decision.present || decision.wait_us <= 0) break;
        ops.sleep_ms(uint32_t((decision.wait_us + 999) / 1000));
        now = ops.clock_us();
    }
    ops.present();
    flip_pacing_presented(loop->refresh_hz, &loop->pacing, now);
    loop->refresh_hz = flip_pacing_watch(loop->refresh_hz, &loop->pacing, ops.clock_us());
    if (flip_pacing_by_clock(loop->refresh_hz)) return;
    // At a multiple of 60 Hz the picture stays for its k blanks: the first is
    // the one the present lands on, then each wait keeps it one blank more,
    // so the next present lands on the blank after.
    if (ops.land_on_blank) ops.land_on_blank();
    while (!flip_pacing_decide(loop->refresh_hz, loop->pacing, ops.clock_us()).present) {
        ops.wait_blank();
        flip_pacing_skipped(&loop->pacing);
        loop->refresh_hz = flip_pacing_watch(loop->refresh_hz, &loop->pacing, ops.clock_us());
        if (flip_pacing_by_clock(loop->refresh_hz)) return;
    }
}

void flip_loop_run(FlipLoop* loop, const FlipOps& ops) {
    if (ops.sleep_ms)
        flip_by_present(loop, ops);
    else
        flip_at_blanks(loop, ops);
}
