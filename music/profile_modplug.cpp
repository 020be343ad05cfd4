// profile_modplug.cpp - an XM song saved by ModPlug Tracker 1.x, as that
// tracker plays it. Where it plays the format otherwise than FastTracker 2
// (found by rendering small files saved both ways with openmpt123):
// - Kxx releases the key on the row's first tick, whatever its tick xx, and
//   without a volume envelope the note sounds on at its volume (FastTracker
//   2 releases on tick xx and, without an envelope, drops the volume to 0).
//   The note-off note plays as in FastTracker 2.
// - a sample's finetune plays as stored, in 128ths of a semitone (FastTracker
//   2 rounds it down to its tables' 16 steps a semitone);
// - 0xy's chord follows the row's ticks counted up from 0: x on tick 1, y on
//   tick 2, at every speed (FastTracker 2 counts them down from the speed, so
//   at speed 6 it plays y first).
// - waveform 3 of the vibrato and the tremolo is a random wave, the same
//   values each time round (FastTracker 2 plays the square);
// - the tremolo's ramp goes down by its own position: the volume falls
//   through the cycle (FastTracker 2 turns it over by the vibrato's
//   position);
// - the volume column's vibrato speed (Ax) runs the vibrato as well, from
//   the row's first tick, at the depth it last had (FastTracker 2 only sets
//   the speed);
// - a tremolo on a channel at volume 0 plays nothing (FastTracker 2 plays
//   its upper half-wave).
// Everything else is complete mode's, with ModPlug's mix law (its linear
// panning and its master level by channel count, profile_trackers.cpp).
#include "music/profile_modplug.h"
#include "music/cell.h"
#include "music/complete.h"
#include "music/complete_effects.h"
#include "music/profile_complete.h"
#include "music/profile_trackers.h"
#include "music/xm_commands.h"

// ModPlug Tracker 1.09 and 1.10 to 1.16 alike, as the tracker named when the
// song was loaded (or as --profile forces it).
bool plays_as_modplug(const Song* song) {
    return song && (song->law_tracker_kind == TRACKER_MODPLUG || song->law_tracker_kind == TRACKER_MODPLUG_OLD);
}

// Kxx: the key lets go at once (the sustain ends and the fadeout starts,
// with a volume envelope); the volume stays as it is.
static void key_off_row(const EffectCall& e) {
    e.ch->key_off = 1;
    e.ch->update_flags |= UPDATE_VOLUME;
}
static void key_off_tick(const EffectCall&) {}

static constexpr EffectTable make_effects() {
    EffectTable t = {};
    t.rule[EFFECT_ARPEGGIO].tick = arpeggio_counted_up_tick; // the row's ticks counted up from 0
    t.rule[EFFECT_KEY_OFF] = {key_off_row, key_off_tick};
    return t;
}

static constexpr EffectTable EFFECTS = make_effects();

// Complete mode's start: the header's speed and tempo, and the mix law of
// the tracker that saved the song (ModPlug's).
static void modplug_start(Song* song) { COMPLETE_PROFILE.start(song); }

const PlaybackProfile MODPLUG_PROFILE = xm_tracker_profile( //
    "modplug", tracker_mix_law(TRACKER_MODPLUG, 0, ""), modplug_start,
    {
        .exact_finetune = true,         // the sample's finetune as stored
        .random_wave = true,            // waveform 3 its random wave
        .tremolo_ramp_falls = true,     // the tremolo's ramp by its own position
        .vibrato_speed_vibrates = true, // the volume column's Ax runs the vibrato
        .tremolo_silent_at_zero = true, // no tremolo at volume 0
    },
    &EFFECTS);
