// output.h - the device: the wave device, the ring it loops over, and the
// mixing step that asks the render for each block the device has played.
// Only music/ and its tests include it.
#pragma once

#include "music/music.h"

extern int32_t buffer_ms;
extern int32_t ring_length;
extern int16_t* ring_samples;
extern float* mix_buffer;
extern Song* playing_song;

// Test hook: the n-th allocation the output makes from now on (its ring or
// its float image) fails as if memory had run out; 0 lets them all succeed.
void music_fail_allocation(int32_t n);
// The allocations the output holds now.
int32_t music_output_allocations();

bool music_output_is_open();
// Spins while the mixing step is inside a block.
void wait_while_mixing();
// Blocks in the ring.
int32_t ring_block_count();
// The next block fill_block mixes.
int32_t ring_write_block();
// Renders the ring's block write_block and moves on to the next.
void fill_block();
