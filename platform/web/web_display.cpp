// web_display.cpp - the browser backend's display: the back buffer is plain
// memory; a flip converts it to the canvas's RGBA and puts it on the canvas
// at an animation frame, which stands in for the vertical blank. The module
// is suspended while it waits (the page and its sound run on), so the
// intro's own frame loop runs unchanged.
//
// The flips are paced to 60 a second (platform/common/flip_loop.h): the page's
// animation frames come at the display's refresh rate, which is measured
// from their times. Until it is known, and at 60 Hz, every frame presents.
// The background work (the music's mixing step) runs after each flip.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/common/flip_loop.h"
#include "platform/common/memory_surface.h"
#include "platform/platform.h"
#include "platform/web/web_background.h"
#include "platform/web/web_imports.h"

#include <emscripten.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace {
const int WIDTH = 320;
const int HEIGHT = 240;
const int ROW_BYTES = WIDTH * 4;

uint32_t back_pixels[WIDTH * HEIGHT];
uint8_t canvas_pixels[WIDTH * HEIGHT * 4];
bool have_chain = false;
double lock_time_ms = 0.0;

// The refresh rate, from the intervals between animation frames: the median
// of the last few, once there are that many.
const int INTERVALS = 15;
double frame_intervals[INTERVALS];
int interval_count = 0;
int interval_next = 0;
double last_frame_ms = -1.0;
FlipLoop flip_loop; // paced for the refresh rate measured, 0 until it is known

void note_animation_frame(double time_ms) {
    if (last_frame_ms >= 0.0 && time_ms > last_frame_ms) {
        frame_intervals[interval_next] = time_ms - last_frame_ms;
        interval_next = (interval_next + 1) % INTERVALS;
        if (interval_count < INTERVALS) interval_count++;
    }
    last_frame_ms = time_ms;
    if (interval_count < INTERVALS) return;
    double sorted[INTERVALS];
    std::copy(frame_intervals, frame_intervals + INTERVALS, sorted);
    std::nth_element(sorted, sorted + INTERVALS / 2, sorted + INTERVALS);
    double hz = 1000.0 / sorted[INTERVALS / 2];
    // 59.94 Hz and its like count as the whole rate.
    flip_loop.refresh_hz = uint32_t(std::lround(hz));
}

// Blue in the low byte with the top byte unused, to the canvas's R, G, B, A.
void convert_to_canvas() {
    int i = 0;
#if defined(__wasm_simd128__)
    const v128_t opaque = wasm_i32x4_splat(int32_t(0xFF000000u));
    for (; i + 4 <= WIDTH * HEIGHT; i += 4) {
        v128_t p = wasm_v128_load(back_pixels + i);
        v128_t rgba = wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(canvas_pixels + 4 * i, wasm_v128_or(rgba, opaque));
    }
#endif
    for (; i < WIDTH * HEIGHT; i++) {
        uint32_t p = back_pixels[i];
        uint8_t* out = canvas_pixels + 4 * i;
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
        out[3] = 0xFF;
    }
}
} // namespace

// The canvas is there from the start: only the size can be wrong.
int32_t platform_display_open(int width, int height, int* failed_step) {
    if (width != WIDTH || height != HEIGHT) {
        if (failed_step) *failed_step = DISPLAY_STEP_MODE;
        return 0;
    }
    std::memset(back_pixels, 0, sizeof(back_pixels));
    have_chain = true;
    flip_loop.pacing = FlipPacing();
    if (failed_step) *failed_step = DISPLAY_STEP_NONE;
    return ROW_BYTES;
}

// The canvas keeps the last picture shown (the end picture after a run).
void platform_display_close() { have_chain = false; }

bool platform_back_lock(uint32_t** pixels, int32_t* row_bytes) {
    if (!have_chain) return false;
    lock_time_ms = emscripten_get_now();
    *pixels = back_pixels;
    *row_bytes = ROW_BYTES;
    return true;
}

void platform_back_unlock() { web_frame_drawn(emscripten_get_now() - lock_time_ms); }

// The next animation frame: its time, and with it the refresh rate.
static int64_t wait_animation_frame() {
    double time_ms = web_wait_frame();
    note_animation_frame(time_ms);
    return int64_t(time_ms * 1000.0);
}

void platform_flip() {
    if (!have_chain) return;
    convert_to_canvas();
    while (!flip_loop_at_blank(&flip_loop, wait_animation_frame())) {
    }
    web_present(canvas_pixels, WIDTH, HEIGHT);
    web_background_run();
}

// The canvas is never taken away.
bool platform_display_is_lost() { return false; }
int platform_display_restore() { return RESTORE_OK; }

PlatformSurface* platform_surface_create(int width, int height) { return memory_surface_create(width, height); }
