// shell.h - entry, window and input, the single error path, music start and stop.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Shell state (main thread only).
extern bool main_window;     // the window exists
extern bool app_done;        // ends the frame loops
extern bool app_active;      // the window is not minimized: frames are drawn
extern bool exit_requested;  // Escape: run the closing wipe
extern bool show_fps;        // Space: draw the frame-rate overlay
extern bool window_destroyed; // the window went away while the intro ran
extern int8_t rotate_speed;  // -3..3, Left and Right
extern int8_t move_speed;    // -3..3, Up and Down

// The program: start-up, the intro, the end. 0 when start-up fails, 1 after a run.
int app_main();
bool create_main_window();
void window_proc(const WindowEvent& event);
// Handles at most one waiting window message; never waits.
void pump_one_message();
// Restores the desktop, shows the text in the error box, destroys the window.
// Always false, so a failing step can return its result.
bool fatal_error(const char* text);

// The speeds from the seeded generator: -1 or +1 each, rotation first.
void choose_speeds(uint32_t seed);
// The seeded generator: the same numbers for the same seed on every system,
// 0 to 2^31 - 1.
void random_seed(uint32_t seed);
int32_t random_next();

bool start_music();
void stop_music();

// Back to the start values of a fresh run.
void shell_reset();
