// profile_openmpt.cpp - an XM song saved by OpenMPT, as the version that
// saved it plays it. Where it plays the format otherwise than FastTracker 2
// (found by rendering small files saved under OpenMPT's name and versions
// with openmpt123):
// - waveform 3 of the vibrato and the tremolo is a random wave, the same
//   values each time round (FastTracker 2, which has none, plays the
//   square);
// - before 1.27.00.49 the tremolo's ramp goes down by its own position, as
//   in ModPlug Tracker: the volume falls through the cycle. From that
//   version on it turns over by the vibrato's position, as in FastTracker 2;
// - a tremolo on a channel at volume 0 plays nothing (FastTracker 2 plays
//   its upper half-wave);
// - a song whose chunks ask for no compatible play (every one of 1.17, one
//   of a later version whose flags leave it out) plays by ModPlug Tracker's
//   rules (profile_modplug.cpp), as OpenMPT itself played them at first;
//   one that asks for it plays a sample's finetune as stored before 1.23.
// Everything else is complete mode's, with the mix law of the version, or
// the one its chunks store, and the global volume they store
// (profile_trackers.cpp).
#include <algorithm>

#include "music/profile_openmpt.h"
#include "music/complete.h"
#include "music/profile_complete.h"
#include "music/profile_modplug.h"
#include "music/profile_trackers.h"
#include "music/xm_commands.h"

static const uint32_t FT2_TREMOLO_RAMP = 0x01270049;
static const uint32_t FT2_FINETUNE = 0x01230000;

// Complete mode's start: the header's speed and tempo, the song's mix law
// (with what its chunks store about it), and the global volume the chunks
// store, from OpenMPT's 256 steps to the format's 64 (rounded to the
// nearest, and at least 1: the global volume slides on from there in the
// format's steps, as OpenMPT slides it by four of its own).
static void openmpt_start(Song* song) {
    bool own = song->law_tracker_kind == song->tracker_kind;
    if (own && song->openmpt_global_volume) song->global_volume = std::max(1, (song->openmpt_global_volume + 2) / 4);
    COMPLETE_PROFILE.start(song);
}

static constexpr PlaybackProfile openmpt_record(bool tremolo_ramp_falls, bool exact_finetune = false) {
    ProfileQuirks quirks = {};
    quirks.random_wave = true;
    quirks.tremolo_ramp_falls = tremolo_ramp_falls;
    quirks.exact_finetune = exact_finetune;
    quirks.tremolo_silent_at_zero = true;
    // The start sets the song's own mix law.
    return xm_tracker_profile("openmpt", &FT2_MIX_LAW, openmpt_start, quirks, nullptr);
}

const PlaybackProfile OPENMPT_PROFILE = openmpt_record(false);
static const PlaybackProfile OPENMPT_BEFORE_FT2_TREMOLO_RAMP = openmpt_record(true);
static const PlaybackProfile OPENMPT_BEFORE_FT2_FINETUNE = openmpt_record(true, true);

// A song whose chunks ask for no compatible play: ModPlug Tracker's rules,
// with OpenMPT's start (the mix and global volume its chunks store). Made
// on first use: ModPlug's record is set up when the program starts.
static const PlaybackProfile* openmpt_as_modplug() {
    static const PlaybackProfile profile = [] {
        PlaybackProfile own = MODPLUG_PROFILE;
        own.name = "openmpt";
        own.start = openmpt_start;
        return own;
    }();
    return &profile;
}

const PlaybackProfile* openmpt_profile(const Song* song) {
    // A kind put in place of the song's own plays as that kind plays today.
    bool own = song->law_tracker_kind == song->tracker_kind;
    bool chunks = own && song->openmpt_mix_levels != OPENMPT_MIX_NONE;
    if (chunks && !song->openmpt_compatible_play) return openmpt_as_modplug();
    uint32_t version = own ? openmpt_version_played(song->tracker_version, song->tracker_name) : 0xFFFFFFFF;
    if (chunks && version < FT2_FINETUNE) return &OPENMPT_BEFORE_FT2_FINETUNE;
    return version < FT2_TREMOLO_RAMP ? &OPENMPT_BEFORE_FT2_TREMOLO_RAMP : &OPENMPT_PROFILE;
}
