// render.cpp - the render: a song's blocks into buffers its caller gives.
//
// A block is block_length frames (about 20 ms). Rendering one runs the
// song's tick operation whenever a tick's worth of frames has been mixed
// and the mixer over the frames in between, into the caller's floats; what
// is left of a tick carries over to the next block. The floats then become
// the caller's 16-bit samples. The render knows no device: the output
// (output.cpp) asks it for the blocks of its ring, the offline renderer for
// the blocks of a file. The song's length up to its loop is found here too,
// by running the ticks alone.
//
// Everything here is touched by whoever renders: the mixing step while a
// song plays on the device, the caller otherwise.
#include <cstring>

#include "music/render.h"
#include "music/mixer.h"
#include "music/pcm.h"
#include "music/profile.h"

static const int32_t BLOCK_MS = 20;

int32_t block_length = 0;

static bool render_opened = false;
static Song* rendering = nullptr;
static uint64_t frames_mixed = 0;
// The frame at which the song first went back from its last order to its
// restart position; -1 while it has not.
static int64_t loop_frame = -1;

int32_t music_block_length() { return block_length; }
uint64_t music_frames_mixed() { return frames_mixed; }
int64_t music_loop_frame() { return loop_frame; }
bool render_is_open() { return render_opened; }

void render_open(int32_t rate) {
    block_length = (rate * BLOCK_MS / 1000 + 3) & ~3;
    mixer_set_rate(rate);
    mixer_reset_voices();
    render_opened = true;
}

void render_close() {
    render_opened = false;
    rendering = nullptr;
}

void render_start(Song* song) {
    song_rewind(song);
    rendering = song;
    frames_mixed = 0;
    loop_frame = -1;
}

void render_forget(const Song* song) {
    if (rendering == song) rendering = nullptr;
}

// Runs the song over one block's frames: its tick operation whenever a
// tick's worth of frames has gone by, and the voices for the frames in
// between, mixed into floats or, without floats, only moved on.
static void run_block(float* floats) {
    Song* song = rendering;
    int32_t left = song->samples_left_in_tick;
    int32_t done = 0;
    while (done < block_length) {
        if (left <= 0) {
            song->tick_callback(song);
            if (loop_frame < 0 && song->restart_count > 0) loop_frame = static_cast<int64_t>(frames_mixed);
            left = song->samples_per_tick;
        }
        int32_t run = left < block_length - done ? left : block_length - done;
        if (floats) mix_voices(floats + 2 * done, run);
        else advance_voices(run);
        done += run;
        left -= run;
        frames_mixed += static_cast<uint64_t>(run);
    }
    song->samples_left_in_tick = left;
}

void render_skip_blocks(int64_t blocks) {
    for (int64_t b = 0; b < blocks; b++) run_block(nullptr);
}

void render_block(float* floats, int16_t* pcm, int32_t stem_frame) {
    memset(floats, 0, sizeof(float) * 2 * static_cast<size_t>(block_length));
    mixer_stems_begin_block(floats, stem_frame, block_length);
    run_block(floats);
    float_to_pcm16(pcm, floats, block_length);
}

// ---------------------------------------------------------------------------
// The render without a device

bool music_render_open(int32_t rate) {
    if (rate < MIN_MIX_RATE || rate > MAX_MIX_RATE) return false;
    render_open(rate);
    return true;
}

bool song_render_start(Song* song, int64_t first_block) {
    if (!song || first_block < 0 || !render_opened) return false;
    render_start(song);
    render_skip_blocks(first_block);
    return true;
}

bool song_render_block(float* floats, int16_t* out) {
    if (!rendering || !floats || !out) return false;
    render_block(floats, out, 0);
    return true;
}

// ---------------------------------------------------------------------------
// The song's length

int64_t render_walk_rows(Song* song, int32_t loops, int64_t limit, RowReport report, void* user) {
    song_rewind(song);
    // The ticks fall where the block fill puts them: tick n starts after the
    // frames of ticks 0 to n - 1, each as long as samples_per_tick right
    // after it ran. The order and row the sequencer moves to depend on the
    // pattern data alone, never on what the mixer does with the voices.
    int64_t frames = 0;
    int32_t order = -1, row = -1;
    while (frames < limit) {
        int32_t restarts = song->restart_count;
        song_tick(song);
        bool looped = song->restart_count > restarts;
        if (looped && song->restart_count >= loops) break;
        if (report && (song->order != order || song->row != row || looped)) report(frames, song, user);
        order = song->order;
        row = song->row;
        frames += song->samples_per_tick;
    }
    // The next play starts from silence again.
    song_rewind(song);
    return frames < limit ? frames : limit;
}
