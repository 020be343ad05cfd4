// profile_openmpt.h - the OpenMPT profile: an XM song saved by OpenMPT
// played as the version that saved it plays it: complete mode's rules but
// where OpenMPT's differ, and the mix law of that version.
#pragma once

#include "music/playback_profile.h"

// As OpenMPT plays today (from 1.27.00.49 on).
extern const PlaybackProfile OPENMPT_PROFILE;

// The profile a song plays by in complete mode when OpenMPT saved it (or
// --profile asks for OpenMPT): the one for the version that saved it.
const PlaybackProfile* openmpt_profile(const Song* song);
