// complete_effects.h - what an effect function of complete mode works with:
// the call it gets (the channel, its cell, what it plays), the tables of
// such functions by effect number, and the moves they make of a channel's
// volume, panning and period. complete_effects.cpp holds complete mode's
// own; a profile that plays some effects otherwise keeps its own functions
// and tables in its file (profile_protracker.cpp) and names them in its
// record.
#pragma once

#include "music/complete.h"

// One effect's call: on a row's first tick (an effect's _row function) or a
// later one (_tick).
struct EffectCall {
    Song* song;
    ChannelState* ch;
    CompleteChannel* cc;
    const PatternCell* cell;
    const Instrument* instrument;
    const Sample* sample; // the sample the channel plays
    uint8_t p;
    int32_t x, y; // the parameter's high and low nibbles
};

typedef void (*Effect)(const EffectCall& e);

// Each effect's pair, by effect number (the extended ones by E's high nibble).
struct EffectRule {
    Effect row;
    Effect tick;
};

enum { EFFECT_COUNT = 36 };

struct EffectTable {
    EffectRule rule[EFFECT_COUNT];
};

// The channel's own volume (0..64) and panning (0..255), kept in range.
// Both are set outright (the voice moves to them over the short ramps
// where the mix law times its ramps); slide_volume moves the volume by a
// slide's step, over the tick (or as a set, where the profile's quirks say).
void set_volume(ChannelState* ch, int32_t volume);
void set_panning(ChannelState* ch, int32_t panning);
void slide_volume(const Song* song, ChannelState* ch, int32_t volume);
// Moves the playing period by delta units (a note must have given the
// channel one): see complete_effects.cpp for its ends.
void slide_period(const Song* song, ChannelState* ch, int32_t delta);
// 0xy with the row's ticks counted up from 0 (tick 1 plays x, tick 2 y,
// whatever the speed), as the Amiga trackers and several of their heirs
// play it: the semitones a tick plays, and the tick itself.
int32_t arpeggio_semitones_counted_up(const EffectCall& e);
void arpeggio_counted_up_tick(const EffectCall& e);
// The played period some semitones above the table note nearest to the
// channel's period, as an offset from that period.
int32_t table_offset(const Song* song, const ChannelState* ch, const CompleteChannel* cc, int32_t semitones);
// The same from the table note nearest to another period (the note struck,
// where a profile's chord ignores the slides since), the note played kept
// at or under highest_note (table_offset's: one past the highest, C-10).
int32_t table_offset_from(const Song* song, const ChannelState* ch, const CompleteChannel* cc, int32_t period,
                          int32_t semitones, int32_t highest_note);
