// mixer.h - the mixer's voices and the mix of them into floats, the
// channels mixed and the stems, and the rate everything mixes at.
#pragma once

#include "music/music.h"

// The rate the voices are mixed at, set with the ramp constants
// (mixer_set_rate): ticks and pitches are worked out in its frames.
extern int32_t mix_rate;

// Channel i drives voice i or its partner i + MAX_CHANNELS (a new note
// while the old one still sounds), so twice the channels are all the voices
// there are to mix.
enum { MIXED_VOICES = 2 * MAX_CHANNELS };
enum { DIRECTION_FORWARD = 1, DIRECTION_BACKWARD = 2 };

struct MixChannel {
    int32_t index;
    int32_t volume;
    int32_t panning;
    int32_t start_offset;
    Sample* sample;
    int32_t left_volume;
    int32_t right_volume;
    int32_t position;
    uint32_t position_frac;
    uint32_t increment_frac;
    int32_t increment;
    int32_t direction;
    int32_t ramp_left_target;
    int32_t ramp_right_target;
    int32_t current_left;
    int32_t current_right;
    float ramp_left_step;
    float ramp_right_step;
    int32_t ramp_remaining;
    // The length in frames of the ramp the next change of the voice's
    // targets moves over, set by the voice update where the song's mix law
    // times its ramps (voice.h); 0: ramp_length, as always in the default
    // mode.
    int32_t ramp_frames;
    // A sample waiting for the playing one's loop to come round (the
    // ProTracker profile's swap): at the loop's end, or the end of a sample
    // without a loop, the voice goes on in this one from its loop start,
    // and stops where it has no loop. Null almost always.
    Sample* pending_sample;
    // No channel drives the voice any more: its channel has moved on to the
    // partner for a new note, and this one plays out towards silence. Once
    // silent it can never sound again (the next move to it copies a whole
    // voice over it), so the mixer stops it there.
    bool released;
};

extern MixChannel mix_channels[MIXED_VOICES];
extern int32_t ramp_length;
extern float ramp_step_scale;

// Sets the ramp constants from the mixing rate.
void mixer_set_rate(int32_t rate);
// Zeroes all voices, each keeping its own index and moving forward, and
// walks them all from then on (voice_channels = MAX_CHANNELS).
void mixer_reset_voices();
// The channels whose voices the mix walks, voices 0 to voice_channels - 1
// and their partners: a song's channels once they are reset, so a song of
// few channels does not walk the whole table.
extern int32_t voice_channels;
// The channels mixed: channel i is voices i and i + MAX_CHANNELS. The
// voices of a channel left out move on exactly as if mixed, unheard.
extern ChannelSet mixed_channels;
// Adds every voice of the mixed channels over frames stereo float frames
// starting at buffer; with stems open, each also into its channel's stem.
void mix_voices(float* buffer, int32_t frames);
// Stems: float images of frames stereo frames for each of the first channels
// channels, laid out like the ring's. False when they cannot be had.
bool mixer_stems_open(int32_t channels, int32_t frames);
void mixer_stems_close();
// The block fill's start of a block: the mix's floats for it begin at
// block, which is ring_frame in the ring; the stems' floats there are
// cleared.
void mixer_stems_begin_block(const float* block, int32_t ring_frame, int32_t frames);
// Channel's stem floats from ring_frame on; null when it has none.
const float* mixer_stem_floats(int32_t channel, int32_t ring_frame);
// Moves every voice on by frames frames exactly as mix_voices would (the
// same positions, loop turns, stops and ramp states afterwards) without
// mixing them: a render can start partway into a song.
void advance_voices(int32_t frames);
// The mixer's frame loops use vectors of up to bits bits (128: the baseline
// instructions; 256 and 512 where the processor has them), with the same
// result bit for bit whatever the width. By default the widest there are.
// Returns the width used.
int32_t mixer_use_vectors(int32_t bits);
