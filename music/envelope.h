// envelope.h - one tick of an instrument envelope for one channel: the
// envelope as the walk reads it, where the channel keeps the walk, and the
// fadeout after a key-off.
#pragma once

#include "music/channel.h"

// One envelope of an instrument as the walk reads it: its points, how many
// are in use, its flags (ENVELOPE_ON, ENVELOPE_SUSTAIN, ENVELOPE_LOOP) and
// its sustain and loop points (point indices).
struct Envelope {
    const EnvelopePoint* points;
    uint8_t point_count;
    uint8_t flags;
    uint8_t sustain;
    uint8_t loop_start;
    uint8_t loop_end;
    // Once the key is released, a loop whose end is the sustain point no
    // longer loops: the envelope goes on past it.
    bool release_leaves_sustain_loop = false;
};

// Where a channel keeps its walk along one envelope: the step reads and
// writes these fields of the channel in place (for the panning envelope
// pan_tick, pan_point, pan_accumulator, pan_value, pan_slope, pan_done).
struct EnvelopeWalk {
    int32_t* tick;        // the envelope clock
    int32_t* point;       // the point the clock heads for
    int32_t* accumulator; // the value in 16.16 fixed point
    int32_t* value;       // the value handed to the voice update
    int32_t* slope;       // change of accumulator per tick, 16.16
    uint8_t* done;        // the last point has been reached
};

// The instrument's panning envelope, and the channel's walk along it.
Envelope panning_envelope_of(const Instrument* instrument);
EnvelopeWalk panning_walk_of(ChannelState* channel);

// One tick of the walk; ORs update_flag into the channel's update_flags.
void envelope_step(ChannelState* channel, const Envelope& envelope, const EnvelopeWalk& walk, uint8_t update_flag);
// The panning envelope's tick, while it is on and not yet done.
void step_panning_envelope(ChannelState* channel, const Instrument* instrument);
// A released note's fadeout moves on by the instrument's fadeout.
void fade_out(ChannelState* channel, const Instrument* instrument);
