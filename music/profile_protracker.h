// profile_protracker.h - the ProTracker profile: a MOD song as the Amiga
// trackers play it (and openmpt123 plays a MOD), with the format's own
// command table.
#pragma once

#include "music/playback_profile.h"

extern const PlaybackProfile PROTRACKER_PROFILE;

// The MOD format's effects (0 to F, E's by their high nibble) and its
// volume column (a MOD has none: every cell's is 0).
extern const CommandRule MOD_EFFECTS[EFFECT_KINDS];
extern const CommandRule MOD_VOLUME_COMMANDS[VOLUME_KINDS];

// ProTracker's period of a note (the song model's notes, C-1 its 36) with a
// finetune (16 units an eighth of a semitone), in the song model's units,
// four times the Amiga's.
int32_t protracker_period(int32_t real_note, int32_t finetune);
