// profile_complete.h - complete mode's profile: the whole format, as the
// tracker that defined it plays it.
#pragma once

#include "music/complete.h"
#include "music/playback_profile.h"
#include "music/xm_commands.h"

extern const PlaybackProfile COMPLETE_PROFILE;

// A profile of complete mode for an XM song saved by some tracker: the whole
// format's commands, the envelopes and the auto-vibrato, with that tracker's
// name, its start, the mix law it starts at, its quirks and its own effect
// functions (null: complete mode's).
constexpr PlaybackProfile xm_tracker_profile(const char* name, const MixLaw* mix_law, void (*start)(Song* song),
                                             ProfileQuirks quirks, const EffectTable* own_effects) {
    return {
        name, PLAY_COMPLETE, mix_law, start, complete_tick, XM_EFFECTS, XM_VOLUME_COMMANDS, COLUMN_COMPLETE,
        true, // the volume envelopes and the fadeout
        true, // the auto-vibrato
        quirks, own_effects,
        nullptr, // no extended effects of its own
        nullptr, // the format's periods
        nullptr, // no work after a channel's effects
    };
}
