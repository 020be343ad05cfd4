// complete_envelopes.cpp - complete mode's envelopes and the instruments'
// own vibrato: the volume envelope with its fadeout, the panning envelope,
// the envelope position effect (L) and the auto-vibrato's sweep and waves.
//
// The walk along an envelope is the shared one of envelope.cpp; this file
// keeps the volume envelope's walk in the channel's CompleteChannel record
// and hands the auto-vibrato's pitch to the channel as a period offset.
#include "music/complete.h"
#include "music/cell.h"
#include "music/envelope.h"

static const int32_t MAX_VOLUME = 64;

// A quarter sine of 64 positions, 0..64: the instrument vibrato's sine wave
// (256 positions a cycle), round(64 x sin(2 pi i / 256)).
static const uint8_t QUARTER_SINE[65] = {0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 16, 17, 19, 20, 22, 23, 24,
                                         26, 27, 29, 30, 32, 33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45,
                                         46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 56, 57, 58, 59, 59,
                                         60, 60, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64, 64};

// The tracker stops looping the volume envelope after the key-off when the
// loop ends on the sustain point.
static Envelope volume_envelope_of(const Instrument* instrument) {
    return Envelope{instrument->volume_envelope,   instrument->volume_point_count,
                    instrument->volume_envelope_flags, instrument->volume_sustain,
                    instrument->volume_loop_start, instrument->volume_loop_end, true};
}

static EnvelopeWalk volume_walk_of(CompleteChannel* cc) {
    return EnvelopeWalk{&cc->vol_tick, &cc->vol_point, &cc->vol_accumulator, &cc->vol_value, &cc->vol_slope,
                        &cc->vol_done};
}

bool has_volume_envelope(const Instrument* instrument) {
    return (instrument->volume_envelope_flags & ENVELOPE_ON) != 0;
}

void restart_volume_envelope(CompleteChannel* cc) {
    cc->vol_tick = 0;
    cc->vol_point = 0;
    cc->vol_slope = 0;
    cc->vol_done = 0;
    cc->vol_value = MAX_VOLUME;
}

// The instrument's vibrato starts again with the envelopes; with a sweep its
// depth grows from 0 to the full depth over sweep ticks.
void start_auto_vibrato(CompleteChannel* cc, const Instrument* instrument) {
    int32_t full = instrument->vibrato_depth * 256;
    cc->auto_vibrato_position = 0;
    if (instrument->vibrato_sweep) {
        cc->auto_vibrato_amount = 0;
        cc->auto_vibrato_sweep = full / instrument->vibrato_sweep;
    } else {
        cc->auto_vibrato_amount = full;
        cc->auto_vibrato_sweep = 0;
    }
}

// One envelope's walk put at tick position xx, on the segment that holds it.
static void set_walk_position(const Envelope& envelope, const EnvelopeWalk& walk, int32_t position) {
    const EnvelopePoint* points = envelope.points;
    int32_t last = envelope.point_count - 1;
    *walk.tick = position;
    *walk.done = 0;
    int32_t i = 0;
    // A point at the position itself is reached by this tick's step: it
    // holds there at a sustain, as the walk from the start would.
    while (i < last && points[i + 1].x < position) i++;
    if (i >= last) {
        // Past the last point: the walk takes its value on the next step.
        *walk.point = last;
        return;
    }
    int32_t dx = points[i + 1].x - points[i].x;
    *walk.slope = dx ? (points[i + 1].y - points[i].y) * 65536 / dx : 0;
    // The value one tick before: the step of the same tick plays the position.
    *walk.accumulator = points[i].y * 65536 + *walk.slope * (position - 1 - points[i].x);
    *walk.value = *walk.accumulator >> 16;
    *walk.point = i + 1;
}

// L: the volume envelope continues from tick position xx. The panning
// envelope moves with it only where the volume envelope's sustain is on:
// the tracker tests that flag for both.
void set_envelope_position(ChannelState* ch, CompleteChannel* cc, const Instrument* instrument, int32_t position) {
    if (has_volume_envelope(instrument)) set_walk_position(volume_envelope_of(instrument), volume_walk_of(cc), position);
    if ((instrument->volume_envelope_flags & ENVELOPE_SUSTAIN) && (instrument->panning_envelope_flags & ENVELOPE_ON)) {
        set_walk_position(panning_envelope_of(instrument), panning_walk_of(ch), position);
    }
}

// The tracker's panning envelope clock runs on while the sustain point
// holds it, and the walk moves on only on the tick the clock equals the
// next point's: a key-off after the hold began finds the clock past it, and
// the panning stays at the sustain's value for good. (A key-off before the
// hold, even on the tick the walk reaches the sustain, releases it as
// usual.) The clock past the sustain's x tells that the hold began.
static bool at_panning_sustain(const ChannelState* ch, const Envelope& envelope) {
    return (envelope.flags & ENVELOPE_ON) && (envelope.flags & ENVELOPE_SUSTAIN) && !ch->pan_done &&
           envelope.sustain < envelope.point_count - 1 && ch->pan_point == envelope.sustain &&
           ch->pan_tick >= envelope.points[envelope.sustain].x;
}

static void step_complete_panning_envelope(ChannelState* ch, const Instrument* instrument) {
    // Without the envelope, or past its end, nothing moves.
    if (!(instrument->panning_envelope_flags & ENVELOPE_ON) || ch->pan_done) return;
    Envelope envelope = panning_envelope_of(instrument);
    if (ch->key_off && at_panning_sustain(ch, envelope) && ch->pan_tick > envelope.points[envelope.sustain].x) {
        ch->pan_done = 1;
    }
    step_panning_envelope(ch, instrument);
    if (!ch->key_off && at_panning_sustain(ch, envelope)) ch->pan_tick++;
}

// Envelopes and fadeout of every tick, after the effects. The volume
// envelope's value is the channel's key volume; the fadeout runs only after
// a key-off and only for instruments with a volume envelope (without one the
// key-off has already silenced the note).
void step_envelopes(ChannelState* ch, CompleteChannel* cc, const Instrument* instrument) {
    step_complete_panning_envelope(ch, instrument);
    if (has_volume_envelope(instrument)) {
        if (!cc->vol_done) envelope_step(ch, volume_envelope_of(instrument), volume_walk_of(cc), UPDATE_VOLUME);
        int32_t value = cc->vol_value;
        ch->key_volume = value < 0 ? 0 : value > MAX_VOLUME ? MAX_VOLUME : value;
        fade_out(ch, instrument);
        // A note faded out to nothing has ended: its voice stops, and an
        // instrument number alone no longer brings it back.
        if (ch->key_off && ch->fadeout_volume == 0) ch->update_flags |= UPDATE_STOP;
    } else {
        ch->key_volume = MAX_VOLUME;
    }
}

// The instrument's vibrato (auto-vibrato), on every tick while a note has a
// period, added to whatever vibrato the effects play. Each tick the sweep
// first grows the depth (only while the key is held), the position moves on
// by the rate, and the wave at the new position (-64..64) times the depth
// moves the period by at most the depth in period units (wave x depth x 256
// / 2^14, toward zero). The waves, as period changes over the 256 positions: 0 sine and
// 1 square, both below the note (pitch up) in the first half-cycle; 2 a
// sawtooth rising from 0 to 63, jumping to -64 at the half and rising to -1
// (the pitch falls steadily, then jumps up); 3 its mirror, falling from 0.
static int32_t auto_vibrato_wave(uint8_t position, uint8_t type) {
    int32_t half = position >> 1;
    switch (type & 3) {
    case 0: {
        int32_t quarter = position & 63;
        int32_t value = QUARTER_SINE[(position & 64) ? 64 - quarter : quarter];
        return (position & 128) ? value : -value;
    }
    case 1: return (position & 128) ? 64 : -64;
    case 2: return ((half + 64) & 127) - 64;
    default: return ((64 - half) & 127) - 64;
    }
}

void auto_vibrato(const Song* song, ChannelState* ch, CompleteChannel* cc, const Instrument* instrument) {
    if (!instrument->vibrato_depth || !ch->period) return;
    int32_t full = instrument->vibrato_depth * 256;
    if (cc->auto_vibrato_sweep && !ch->key_off && cc->auto_vibrato_amount < full) {
        cc->auto_vibrato_amount += cc->auto_vibrato_sweep;
        if (cc->auto_vibrato_amount > full) cc->auto_vibrato_amount = full;
    }
    cc->auto_vibrato_position = static_cast<uint8_t>(cc->auto_vibrato_position + instrument->vibrato_rate);
    // Rounded toward zero, so a wave near its zero moves nothing either way.
    int32_t delta = auto_vibrato_wave(cc->auto_vibrato_position, instrument->vibrato_type) *
                    cc->auto_vibrato_amount / 16384;
    ch->period_offset += period_shift(song, delta);
    ch->update_flags |= UPDATE_FREQUENCY;
}
