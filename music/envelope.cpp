// envelope.cpp - one tick of an instrument envelope for one channel.
//
// The walk heads for one point at a time: on reaching it, it jumps back at
// the loop end, finishes at the last point, holds at the sustain point while
// the key is down, and otherwise sets up the straight segment to the next
// point in 16.16 fixed point. Both modes step the panning envelope and fade
// a released note out the same way; complete mode walks the volume envelope
// too.
#include "music/envelope.h"

Envelope panning_envelope_of(const Instrument* instrument) {
    return Envelope{instrument->panning_envelope, instrument->panning_point_count,
                    instrument->panning_envelope_flags, instrument->panning_sustain,
                    instrument->panning_loop_start, instrument->panning_loop_end};
}

EnvelopeWalk panning_walk_of(ChannelState* channel) {
    return EnvelopeWalk{&channel->pan_tick,  &channel->pan_point, &channel->pan_accumulator,
                        &channel->pan_value, &channel->pan_slope, &channel->pan_done};
}

void envelope_step(ChannelState* channel, const Envelope& envelope, const EnvelopeWalk& walk, uint8_t update_flag) {
    const EnvelopePoint* points = envelope.points;
    int32_t i = *walk.point;
    if (i < envelope.point_count) {
        // A point counts as reached once the clock is at or past it, so points
        // whose x do not increase are passed instead of awaited for ever.
        if (*walk.tick >= points[i].x) {
            bool left = envelope.release_leaves_sustain_loop && channel->key_off &&
                        (envelope.flags & ENVELOPE_SUSTAIN) && envelope.sustain == envelope.loop_end;
            if ((envelope.flags & ENVELOPE_LOOP) && i == envelope.loop_end && !left) {
                i = *walk.point = envelope.loop_start;
                *walk.tick = points[i].x;
            }
            if (i == envelope.point_count - 1) {
                *walk.value = points[i].y;
                *walk.done = 1;
                channel->update_flags |= update_flag;
                return;
            }
            if ((envelope.flags & ENVELOPE_SUSTAIN) && i == envelope.sustain && !channel->key_off) {
                *walk.value = points[i].y;
                channel->update_flags |= update_flag;
                return;
            }
            int32_t dx = points[i + 1].x - points[i].x;
            int32_t dy = points[i + 1].y * 65536 - points[i].y * 65536;
            *walk.slope = dx != 0 ? dy / dx : 0;
            *walk.accumulator = points[i].y * 65536;
            *walk.point = i + 1;
        } else {
            *walk.accumulator += *walk.slope;
        }
    }
    *walk.value = *walk.accumulator >> 16;
    *walk.tick += 1;
    channel->update_flags |= update_flag;
}

void step_panning_envelope(ChannelState* channel, const Instrument* instrument) {
    if (!(instrument->panning_envelope_flags & ENVELOPE_ON) || channel->pan_done) return;
    envelope_step(channel, panning_envelope_of(instrument), panning_walk_of(channel), UPDATE_PANNING);
}

void fade_out(ChannelState* channel, const Instrument* instrument) {
    if (!channel->key_off) return;
    channel->fadeout_volume -= instrument->fadeout;
    if (channel->fadeout_volume < 0) channel->fadeout_volume = 0;
    channel->update_flags |= UPDATE_VOLUME;
}
