// profile_madtracker.cpp - complete mode for a song MadTracker 2 saved: the
// whole XM format as complete mode plays it, by MadTracker's mix law
// (profile_trackers.cpp), but for the rules where such a song plays
// otherwise than FastTracker 2 plays it. Found by rendering small files
// saved both ways with openmpt123:
// - 0xy counts the row's ticks up from 0: ticks 1, 2, 3, ... play x, y, the
//   note, ... whatever the speed (FastTracker 2 counts down from the speed).
#include "music/profile_madtracker.h"
#include "music/cell.h"
#include "music/complete.h"
#include "music/complete_effects.h"
#include "music/profile_complete.h"
#include "music/profile_trackers.h"
#include "music/xm_commands.h"

static void arpeggio_tick(const EffectCall& e) {
    if (!e.p) return;
    int32_t t = e.song->tick % 3;
    int32_t semitones = t == 1 ? e.x : t == 2 ? e.y : 0;
    if (semitones && e.ch->period) e.ch->period_offset = table_offset(e.song, e.ch, e.cc, semitones);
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

const PlaybackProfile MADTRACKER_PROFILE = {
    "madtracker",
    PLAY_COMPLETE,
    &FT2_MIX_LAW, // the start sets the song's own
    madtracker_start,
    complete_tick,
    XM_EFFECTS,
    XM_VOLUME_COMMANDS,
    COLUMN_COMPLETE,
    true,
    true,
    {}, // as the format's tracker plays the rest
    &EFFECTS,
    nullptr,
    nullptr,
    nullptr,
};
