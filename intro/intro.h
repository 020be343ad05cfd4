// intro.h - the frame loop, its timing and the animation state the passes read.
#pragma once

#include <cstdint>

// Timing.
extern uint32_t frame_count;   // frames begun since the last measurement
extern uint32_t fps_last_time; // clock at the last measurement
extern uint32_t fps_value;     // last measured frames per second
extern int32_t frame_step;     // whole 15 ms units since the previous drawn frame

// Animation state, advanced once per drawn frame after the passes.
extern uint8_t rotate_offset;
extern uint8_t move_offset;
extern int32_t path_pos_a; // 0..511
extern int32_t path_pos_b;
extern int32_t path_pos_c;
extern uint8_t wipe_radius;

// The locked back buffer during a drawn frame (rows screen_pitch apart).
extern uint32_t* back_pixels;

enum { FRAME_UNIT_MS = 15, EXIT_PHASE_LAST = 200 };

// The intro: main loop, exit phase, release. False right after a failed restore.
bool intro_run();
// Back to the start values of a fresh run.
void intro_reset();

// Whole 15 ms units between two clock readings (the clock wraps harmlessly).
int32_t frame_step_between(uint32_t last, uint32_t now);
// The animation step: frame_step when it is 2 or more, else 1.
int32_t animation_step(int32_t step);
// Counts a frame and, more than a second after the last measurement, measures.
void measure_frame_rate();
// Advances the offsets and path positions by u units.
void advance_animation(int32_t u);
