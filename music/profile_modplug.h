// profile_modplug.h - the ModPlug Tracker profile: an XM song saved by
// ModPlug Tracker 1.x (under "FastTracker v2.00", its title padded with
// zeros) played as that tracker plays it: complete mode's rules but where
// ModPlug's differ, and ModPlug's mix law.
#pragma once

#include "music/playback_profile.h"

extern const PlaybackProfile MODPLUG_PROFILE;

// Whether a song plays by ModPlug Tracker's rules in complete mode: the one
// place the song's tracker is read for it.
bool plays_as_modplug(const Song* song);
