// channel.h - the playing state of each track between ticks, and the update
// flags through which the sequencers tell the voice update what changed.
#pragma once

#include "music/music.h"

enum {
    UPDATE_FREQUENCY = 1,
    UPDATE_VOLUME = 2,
    UPDATE_PANNING = 4,
    UPDATE_TRIGGER = 8,
    // Complete mode: the channel's own volume was set this tick (it ends
    // a tremor's silence); the voice update ignores it.
    UPDATE_VOLUME_SET = 0x10,
    UPDATE_REWIND = 0x20,
    // Complete mode: the playing note ends before anything else, its voice
    // letting the sample go (a slide past the Amiga periods, a fadeout run
    // out).
    UPDATE_STOP = 0x40,
    // Complete mode: the trigger starts at the sample offset offset_memory x
    // 256; an offset at or past the sample's end starts the note silent (the
    // old note still fades out on the partner voice).
    UPDATE_OFFSET = 0x80,
    // Complete mode: the volume or the panning was set outright this tick
    // (an instrument's, a set volume or panning, a move of the global
    // volume), not slid: where the mix law ramps a slide over the tick, the
    // voice moves to it at once, over the short ramps (voice.h).
    UPDATE_FAST_RAMP = 0x100,
};

struct MixChannel;

struct ChannelState {
    uint8_t note;
    uint16_t update_flags;
    MixChannel* mix_channel;
    int32_t period;
    int32_t volume;
    int32_t panning;
    int32_t period_offset;
    int32_t key_volume;
    int32_t pan_tick;
    int32_t pan_point;
    int32_t pan_accumulator;
    int32_t pan_value;
    int32_t pan_slope;
    uint8_t pan_done;
    int32_t fadeout_volume;
    uint8_t key_off;
    uint8_t instrument;
    int32_t target_period;
    int32_t offset_memory;
};

extern ChannelState channel_states[MAX_CHANNELS];

// Zeroes the song's channels and links channel i to voice i.
void channel_states_reset(const Song* song);
