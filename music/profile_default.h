// profile_default.h - the default profile: the intro's own player.
#pragma once

#include "music/playback_profile.h"

extern const PlaybackProfile DEFAULT_PROFILE;
