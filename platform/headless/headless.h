// headless.h - controls of the deterministic backend, for tests and tools.
//
// No window and no screen: the clock is virtual and advances by a fixed frame
// time at each flip (or at each blank of a simulated display, paced as the
// real backends pace), the back buffer is plain memory, notifications come from
// a script, failures and display losses are injected, error boxes are recorded
// and the wave device plays only when its caller advances it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// Start-up steps where a failure can be injected.
enum {
    FAIL_NONE = 0,
    FAIL_WINDOW_CLASS,    // the window cannot be registered
    FAIL_WINDOW_CREATE,   // the window cannot be created
    FAIL_DISPLAY_CREATE,
    FAIL_DISPLAY_EXCLUSIVE,
    FAIL_DISPLAY_MODES,
    FAIL_DISPLAY_SET_MODE,
    FAIL_DISPLAY_CHAIN,
    FAIL_DISPLAY_BACK_BUFFER,
    FAIL_DISPLAY_ROW_BYTES,
    FAIL_SURFACE_1, // FAIL_SURFACE_1 + n fails the n-th offscreen surface made since the display opened (0..6)
    FAIL_SURFACE_7 = FAIL_SURFACE_1 + 6,
    FAIL_WAVE_OPEN,
    FAIL_STEP_COUNT,
};

// Scripted happenings, applied when the loop reaches them.
enum {
    SCRIPT_KEY = 1,          // queue a key-down (value: the key code)
    SCRIPT_MINIMIZE,         // queue a size notification: minimized
    SCRIPT_RESTORE,          // queue a size notification: restored
    SCRIPT_CLOSE,            // queue a close request (destroys the window)
    SCRIPT_DESTROY,          // destroy the window at once
    SCRIPT_CLOCK_ADVANCE,    // move the clock on by value milliseconds
    SCRIPT_LOSE,             // the display reports lost; restore succeeds
    SCRIPT_LOSE_WRONG_MODE,  // lost, and restore reports the wrong mode
    SCRIPT_LOSE_FAIL,        // lost, and restore fails
};

struct ScriptEntry {
    uint32_t flips; // applied at the first pump after this many flips
    int what;
    uint32_t value;
};

// Back to a fresh machine: no window, no display, empty script, clock at start_ms.
void headless_reset(uint32_t start_ms = 0);
// Clock advance per flip, as a fraction: numerator / denominator milliseconds,
// the remainder carried to the next flip. Default 1000 / 60.
void headless_set_frame_time(uint32_t numerator, uint32_t denominator);
// A display refreshing at hz (0, the default after a reset: none, every flip
// presents at once and moves the clock on by the frame time). Each flip then
// waits for vertical blanks, the clock moving on 1000 / hz ms per blank (the
// remainder carried), until the flip pacing presents the picture, as the real
// backends do on such a display. Setting it sets the frame time to one blank.
void headless_set_refresh(uint32_t hz);
// Vertical blanks gone by since the reset; without a refresh, one per flip.
uint32_t headless_blank_count();
void headless_set_clock(uint32_t ms);
void headless_advance_clock(uint32_t ms);
// Row length of the back buffer in bytes (at least 1280, a multiple of 4).
void headless_set_row_bytes(int32_t row_bytes);
void headless_fail_step(int step);
// The window is destroyed (its handler gets the destroy notification at once)
// from inside this start-up step, once the step has done its work, as if the
// desktop closed it then. Same step numbers as the failures.
void headless_destroy_at_step(int step);
void headless_script(const ScriptEntry& entry);
// The title the last window was created with ("" before any).
const std::string& headless_window_title();
// Called after every flip with the shown page (its rows row_bytes apart).
typedef void (*FlipHook)(const uint32_t* pixels, int32_t row_bytes, uint32_t flip_index, void* user);
void headless_set_flip_hook(FlipHook hook, void* user);
// Sleeps (platform_sleep_ms) last 1/divisor of the time asked, so that long
// runs with the mixing thread take less wall time; 1 after a reset.
void headless_set_sleep_divisor(uint32_t divisor);
// Replaces (or with null data, hides) an embedded resource.
void headless_override_resource(const char* name, const uint8_t* data, size_t size);

// An offscreen surface over the caller's memory (width x height packed
// pixels, which must outlive it), to stand in for a picture's own surface;
// freeing it leaves the memory alone.
PlatformSurface* headless_surface_over(uint32_t* pixels, int width, int height);

// What happened.
const std::vector<std::string>& headless_error_boxes();
uint32_t headless_flip_count();
uint32_t headless_pump_count();
bool headless_window_exists();
bool headless_display_exists(); // the mode is set
bool headless_cursor_shown();
int headless_restore_calls();
// The page shown by the last flip, 320 x 240 packed.
std::vector<uint32_t> headless_front_page();

// Wave device: plays bytes only when advanced. The bytes it has played since
// open are kept (when keeping is on) for the caller.
void headless_wave_advance(uint32_t bytes);
// The same, and copies the bytes it plays to into (when not null), as the
// ring holds them: 16-bit values, left then right.
void headless_wave_play(uint32_t bytes, int16_t* into);
void headless_wave_keep_played(bool keep);
const std::vector<int16_t>& headless_wave_played();
bool headless_wave_is_open();
uint32_t headless_wave_rate();
