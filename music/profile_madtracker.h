// profile_madtracker.h - the MadTracker 2 profile: a song MadTracker 2
// saved, played in complete mode as openmpt123 plays such a file.
#pragma once

#include "music/playback_profile.h"

extern const PlaybackProfile MADTRACKER_PROFILE;
