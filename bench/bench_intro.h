// bench_intro.h - puts the headless machine into the state of a running
// intro (tables, window, display with its seven pictures, back buffer locked)
// so that a benchmark can call the passes directly.
#pragma once

#include <benchmark/benchmark.h>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"
#include "tests/support/patterned_pictures.h"

// A fresh machine with the embedded art, or the patterned stand-ins where the
// art is not embedded; reported in the benchmark's label.
inline void bench_fresh_machine(benchmark::State& state) {
    headless_reset(0);
    if (embedded_pictures_present()) {
        state.SetLabel("embedded pictures");
    } else {
        install_patterned_pictures();
        state.SetLabel("stand-in pictures");
    }
}

// Line pair 2 (text lines 2 and 3), measured and fully revealed, held for
// good: every call then draws both lines in both layers, the scroller's
// largest steady work.
inline void bench_hold_text_pair() {
    scroller_reset();
    pair_counter = 1;
    text_lines[0].start = 2 * 260 * 23;
    text_lines[1].start = 3 * 260 * 23;
    frame_step = 1000; // one huge step completes both reveals
    draw_text_scroller();
    hold_before_erase = 1 << 30;
    frame_step = 1;
}

// The running intro: false (and the benchmark is skipped) when start-up fails.
inline bool bench_start_intro(benchmark::State& state) {
    bench_fresh_machine(state);
    shell_reset();
    intro_reset();
    build_tables();
    if (!create_main_window() || !display_init()) {
        state.SkipWithError("the headless display did not start");
        return false;
    }
    back_pixels = back_buffer_lock();
    if (!back_pixels) {
        state.SkipWithError("the back buffer cannot be locked");
        return false;
    }
    rotate_speed = 1;
    move_speed = -1;
    show_fps = true;
    fps_value = 60;
    bench_hold_text_pair();
    return true;
}

inline void bench_stop_intro() {
    back_buffer_unlock();
    back_pixels = nullptr;
    display_release();
    platform_window_destroy();
}
