// profile_complete.h - complete mode's profile: the whole format, as the
// tracker that defined it plays it.
#pragma once

#include "music/playback_profile.h"

extern const PlaybackProfile COMPLETE_PROFILE;
