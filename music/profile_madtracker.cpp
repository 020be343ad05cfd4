// profile_madtracker.cpp - complete mode for a song MadTracker 2 saved: the
// whole XM format as complete mode plays it, by MadTracker's mix law
// (profile_trackers.cpp), but for the rules where such a song plays
// otherwise than FastTracker 2 plays it. Found by rendering small files
// saved both ways with openmpt123:
// - 0xy counts the row's ticks up from 0: ticks 1, 2, 3, ... play x, y, the
//   note, ... whatever the speed (FastTracker 2 counts down from the speed);
// - its chord's notes stand on the note struck: after a portamento the x
//   and y ticks play the note struck x and y semitones up, the note's ticks
//   the slid pitch (FastTracker 2 builds the chord on the slid pitch), and
//   a chord note past the table's top plays at its own pitch (FastTracker 2
//   plays C-10 in its place).
#include "music/profile_madtracker.h"
#include "music/cell.h"
#include "music/complete.h"
#include "music/complete_effects.h"
#include "music/profile_complete.h"
#include "music/profile_trackers.h"
#include "music/xm_commands.h"

// The highest note of the table (B-9) and the largest interval above it.
static const int32_t HIGHEST_CHORD_NOTE = 95 + 15;

// 0xy: the row's ticks counted up from 0, as ProTracker counts them.
static void arpeggio_tick(const EffectCall& e) {
    if (!e.p) return;
    int32_t semitones = arpeggio_semitones_counted_up(e);
    // The chord's notes stand on the note struck (its target period), not on
    // where a portamento has slid it since, and go on past C-10 (B-9 and
    // the largest interval, 15 semitones, at most).
    if (semitones && e.ch->period)
        e.ch->period_offset = table_offset_from(e.song, e.ch, e.cc, e.ch->target_period, semitones, HIGHEST_CHORD_NOTE);
    e.ch->update_flags |= UPDATE_FREQUENCY;
}

static constexpr EffectTable make_effects() {
    EffectTable t = {};
    t.rule[EFFECT_ARPEGGIO].tick = arpeggio_tick;
    return t;
}

static constexpr EffectTable EFFECTS = make_effects();

// Complete mode's start: the header's speed and tempo, the song's mix law.
static void madtracker_start(Song* song) { COMPLETE_PROFILE.start(song); }

// The start sets the song's own mix law; the format's tracker's rules play
// the rest.
const PlaybackProfile MADTRACKER_PROFILE =
    xm_tracker_profile("madtracker", &FT2_MIX_LAW, madtracker_start, {}, &EFFECTS);
