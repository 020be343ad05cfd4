// render.h - the render: a song's blocks into the caller's buffers. It runs
// the song's ticks whenever a tick's worth of frames has gone by, mixes the
// voices in between into floats and converts them to 16-bit samples. It
// knows no device: the output (music/output.h) and the offline renderer
// call it, each with buffers of its own.
#pragma once

#include "music/music.h"

// Frames in one block, a multiple of four; set when the render opens.
extern int32_t block_length;

// Sets the rate the songs are rendered at, and the voices silent.
void render_open(int32_t rate);
void render_close();
bool render_is_open();

// The song at its start (its profile chosen), the render's counters at 0.
void render_start(Song* song);
// Runs the started song through blocks blocks without mixing them: every
// voice moves on as if mixed, so what follows is what a render from the
// start gives there.
void render_skip_blocks(int64_t blocks);
// The render lets go of a song that is being freed.
void render_forget(const Song* song);
// Renders the next block of the started song: block_length stereo frames
// into floats (cleared first) and from them into pcm. stem_frame is where in
// the stems' images (when they are open) the block's own floats go.
void render_block(float* floats, int16_t* pcm, int32_t stem_frame);
// The sequencer alone from the song's start, as song_walk_rows describes;
// the song is left at its start.
int64_t render_walk_rows(Song* song, int32_t loops, int64_t limit, RowReport report, void* user);
