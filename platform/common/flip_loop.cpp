// flip_loop.cpp - every backend's flip around the 60-a-second pacing
// (flip_loop.h): the decision at a blank the backend waited for, and the loop
// of the backends whose present waits. Relies on the backend's operations and
// flip_pacing alone.
#include "platform/common/flip_loop.h"

bool flip_loop_at_blank(FlipLoop* loop, int64_t now_us) {
    if (!flip_pacing_decide(loop->refresh_hz, loop->pacing, now_us).present) {
        flip_pacing_skipped(&loop->pacing);
        return false;
    }
    flip_pacing_presented(loop->refresh_hz, &loop->pacing, now_us);
    return true;
}

// Sleep until the picture is due (with vsync the present then waits for the
// blank nearest that time), present, and keep watching whether the presents
// really wait.
void flip_loop_run(FlipLoop* loop, const FlipOps& ops) {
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
