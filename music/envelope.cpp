// envelope.cpp - one tick of an instrument envelope for one channel.
//
// The walk heads for one point at a time: on reaching it, it jumps back at
// the loop end, finishes at the last point, holds at the sustain point while
// the key is down, and otherwise sets up the straight segment to the next
// point in 16.16 fixed point. The sequencer steps the panning envelope only.
#include "music/music.h"

void envelope_step(ChannelState* channel, int32_t* tick, int32_t* point, int32_t* accumulator,
                   int32_t* value, int32_t* slope, uint8_t* done, uint8_t flags, uint8_t point_count,
                   const EnvelopePoint* points, uint8_t loop_end, uint8_t loop_start, uint8_t sustain,
                   uint8_t update_flag) {
    int32_t i = *point;
    if (i < point_count) {
        // A point counts as reached once the clock is at or past it, so points
        // whose x do not increase are passed instead of awaited for ever.
        if (*tick >= points[i].x) {
            if ((flags & ENVELOPE_LOOP) && i == loop_end) {
                i = *point = loop_start;
                *tick = points[i].x;
            }
            if (i == point_count - 1) {
                *value = points[i].y;
                *done = 1;
                channel->update_flags |= update_flag;
                return;
            }
            if ((flags & ENVELOPE_SUSTAIN) && i == sustain && !channel->key_off) {
                *value = points[i].y;
                channel->update_flags |= update_flag;
                return;
            }
            int32_t dx = points[i + 1].x - points[i].x;
            int32_t dy = points[i + 1].y * 65536 - points[i].y * 65536;
            *slope = dx != 0 ? dy / dx : 0;
            *accumulator = points[i].y * 65536;
            *point = i + 1;
        } else {
            *accumulator += *slope;
        }
    }
    *value = *accumulator >> 16;
    *tick += 1;
    channel->update_flags |= update_flag;
}
