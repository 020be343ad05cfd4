// frame_loop.cpp - the intro itself: the main loop draws every pass each frame
// until the closing wipe has covered the screen, then the exit phase shows the
// end picture for 201 frames and everything is released.
//
// The loop never sleeps: its pace is the flip's. Exactly one window message is
// handled per iteration, so a burst of key repeats is spread over frames.
#include <cstring>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "platform/platform.h"
#include "shell/shell.h"

uint32_t frame_count = 0;
uint32_t fps_last_time = 0;
uint32_t fps_value = 0;
int32_t frame_step = 0;

uint8_t rotate_offset = 0;
uint8_t move_offset = 0;
int32_t path_pos_a = 0;
int32_t path_pos_b = 15;
int32_t path_pos_c = 30;
uint8_t wipe_radius = 0;

uint32_t* back_pixels = nullptr;

void intro_reset() {
    frame_count = 0;
    fps_last_time = 0;
    fps_value = 0;
    frame_step = 0;
    rotate_offset = 0;
    move_offset = 0;
    path_pos_a = 0;
    path_pos_b = 15;
    path_pos_c = 30;
    wipe_radius = 0;
    back_pixels = nullptr;
    scroller_reset();
}

int32_t frame_step_between(uint32_t last, uint32_t now) {
    // Unsigned difference: a wrap of the clock does no harm.
    return int32_t((now - last) / FRAME_UNIT_MS);
}

int32_t animation_step(int32_t step) { return step >= 2 ? step : 1; }

void measure_frame_rate() {
    frame_count++;
    uint32_t t = platform_clock_ms();
    if (t - fps_last_time > 1000) {
        fps_value = frame_count * 1000 / (t - fps_last_time);
        fps_last_time = platform_clock_ms();
        frame_count = 0;
    }
}

void advance_animation(int32_t u) {
    move_offset = uint8_t(move_offset + move_speed * u);
    rotate_offset = uint8_t(rotate_offset + rotate_speed * u);
    path_pos_a = (path_pos_a + u) & 0x1FF;
    path_pos_b = (path_pos_b + u) & 0x1FF;
    path_pos_c = (path_pos_c + u) & 0x1FF;
}

// Repairs a lost display; false when that failed and was reported.
static bool repair_display() {
    if (!display_is_lost()) return true;
    if (display_restore()) return true;
    fatal_error("-> Can't restore all objects <-\n");
    return false;
}

// One frame of the main loop; false when the display could not be repaired.
static bool draw_frame(uint32_t* last_frame_time) {
    measure_frame_rate();
    uint32_t now = platform_clock_ms();
    frame_step = frame_step_between(*last_frame_time, now);
    int32_t u = animation_step(frame_step);

    if (!repair_display()) return false;

    // A lock that fails skips the drawing for this frame; the state still moves.
    back_pixels = back_buffer_lock();
    if (back_pixels) {
        draw_logo_band();
        draw_tunnel();
        draw_text_scroller();
        draw_frame_overlay();
        draw_lens_flares();
    }
    if (exit_requested) {
        wipe_radius = uint8_t(wipe_radius + u);
        // The frame on which the circle passes the corners is still shown.
        if (wipe_radius > EXIT_PHASE_LAST) app_done = true;
        if (back_pixels) draw_closing_wipe(wipe_radius);
    }
    if (back_pixels && show_fps) draw_fps_overlay();
    if (back_pixels) back_buffer_unlock();
    back_pixels = nullptr;

    advance_animation(u);
    display_flip();
    *last_frame_time = now;
    return true;
}

// Copies the whole end picture to the back buffer.
static void draw_end_picture() {
    const uint32_t* src = picture_lock(heart_surface);
    if (!src) return;
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        std::memcpy(back_pixels + y * screen_pitch, src + y * SCREEN_WIDTH, SCREEN_WIDTH * sizeof(uint32_t));
    picture_unlock(heart_surface);
}

// One frame of the exit phase; false when the display could not be repaired.
static bool draw_exit_frame() {
    measure_frame_rate();
    if (!repair_display()) return false;
    back_pixels = back_buffer_lock();
    wipe_radius++;
    if (wipe_radius > EXIT_PHASE_LAST) app_done = true;
    if (back_pixels) {
        draw_end_picture();
        if (show_fps) draw_fps_overlay();
        back_buffer_unlock();
    }
    back_pixels = nullptr;
    display_flip();
    return true;
}

bool intro_run() {
    uint32_t last_frame_time = 0;
    while (!app_done) {
        if (app_active && !draw_frame(&last_frame_time)) return false;
        pump_one_message();
    }

    // A window destroyed under the loop has already released the display:
    // nothing more is drawn, only the music is stopped.
    if (window_destroyed) {
        stop_music();
        return true;
    }

    exit_requested = false;
    app_done = false;
    wipe_radius = 0;
    for (;;) {
        if (app_active && !draw_exit_frame()) return false;
        pump_one_message();
        if (app_done) {
            display_release();
            stop_music();
            return true;
        }
    }
}
