// headless_display.cpp - the deterministic backend's display: the back
// buffer and the page shown are plain memory, each flip moves the virtual
// clock on (by blanks of a simulated display, paced as the real backends
// pace, when it has one), failures and losses come when injected.
#include "platform/common/memory_surface.h"
#include "platform/headless/headless_internal.h"

static HeadlessMachine& machine = headless_machine;

// The injected failures of the open's steps come in the steps' own order.
static_assert(FAIL_DISPLAY_ROW_BYTES - FAIL_DISPLAY_CREATE == DISPLAY_STEP_ROW_BYTES - DISPLAY_STEP_DEVICE,
              "one injectable failure per step of the display's open");

int32_t platform_display_open(int width, int height, int* failed_step) {
    machine.surfaces_made = 0;
    for (int step = DISPLAY_STEP_DEVICE; step <= DISPLAY_STEP_ROW_BYTES; step++) {
        const int injected = FAIL_DISPLAY_CREATE + (step - DISPLAY_STEP_DEVICE);
        if (headless_failing(injected) || (step == DISPLAY_STEP_MODE && (width != 320 || height != 240))) {
            if (failed_step) *failed_step = step;
            return 0;
        }
        switch (step) {
        case DISPLAY_STEP_MODE: machine.mode_set = true; break;
        case DISPLAY_STEP_CHAIN:
            machine.chain = true;
            machine.lost = false;
            machine.back.assign(size_t(machine.row_bytes / 4) * 240, 0);
            machine.front.assign(machine.back.size(), 0);
            break;
        default: break;
        }
        headless_step_done(injected);
    }
    if (failed_step) *failed_step = DISPLAY_STEP_NONE;
    return machine.row_bytes;
}

// The last page shown stays for headless_front_page.
void platform_display_close() {
    machine.mode_set = false;
    machine.chain = false;
    machine.back.clear();
}

bool platform_back_lock(uint32_t** pixels, int32_t* row_bytes) {
    if (!machine.chain || machine.back.empty()) return false;
    *pixels = machine.back.data();
    *row_bytes = machine.row_bytes;
    return true;
}

void platform_back_unlock() {}

// The next blank of the display comes: the clock moves on by one frame time.
// Its time on the display's own clock, counted in blanks from the reset.
static int64_t next_blank() {
    const uint32_t hz = machine.flip.refresh_hz;
    int64_t now_us = hz ? int64_t(machine.blanks) * 1000000 / hz : 0;
    machine.blanks++;
    machine.frame_remainder += machine.frame_numerator;
    machine.clock_ms += machine.frame_remainder / machine.frame_denominator;
    machine.frame_remainder %= machine.frame_denominator;
    return now_us;
}

void platform_flip() {
    if (!machine.chain) return;
    // Without a display every flip presents at once, a frame time later; with
    // one, each blank is decided before it comes, as the real backends do.
    if (machine.flip.refresh_hz) {
        while (!flip_loop_at_blank(&machine.flip, next_blank())) {
        }
    } else {
        next_blank();
    }
    machine.front = machine.back;
    uint32_t flip_index = machine.flips++;
    if (machine.flip_hook) machine.flip_hook(machine.front.data(), machine.row_bytes, flip_index, machine.flip_user);
}

bool platform_display_is_lost() { return machine.lost; }

int platform_display_restore() {
    machine.restore_calls++;
    int result = machine.lost_restore;
    if (result == RESTORE_OK) machine.lost = false;
    return result;
}

PlatformSurface* platform_surface_create(int width, int height) {
    // Counted from the display's open, so an injected failure finds the n-th
    // surface asked for without this backend knowing what the caller keeps in it.
    const int n = machine.surfaces_made++;
    const int step = n <= FAIL_SURFACE_7 - FAIL_SURFACE_1 ? FAIL_SURFACE_1 + n : FAIL_NONE;
    if (step != FAIL_NONE && headless_failing(step)) return nullptr;
    PlatformSurface* surface = memory_surface_create(width, height);
    if (surface && step != FAIL_NONE) headless_step_done(step);
    return surface;
}

PlatformSurface* headless_surface_over(uint32_t* pixels, int width, int height) {
    return memory_surface_over(pixels, width, height);
}
