// profile.h - the registry of the playback profiles, and the song's start,
// where the profile it plays in is chosen (the record: playback_profile.h).
#pragma once

#include "music/playback_profile.h"

// The profile of a name ("default", "complete"); null for none.
const PlaybackProfile* find_profile(const char* name);
// The profile a mode asked for with song_set_mode plays in.
const PlaybackProfile* profile_for_mode(int32_t mode);
// The profile a song plays in when a mode is asked for: its format's (a MOD
// plays the ProTracker profile whatever the mode), else the mode's.
const PlaybackProfile* profile_for_song(const Song* song, int32_t mode);

// The song back at its start, its channels and the voices silent, its
// profile chosen from its format and the mode asked for.
void song_rewind(Song* song);
// The song's tick: its profile's.
void song_tick(Song* song);
