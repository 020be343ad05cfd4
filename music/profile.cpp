// profile.cpp - the registry of the playback profiles, and the song's start,
// where the profile it plays in is chosen.
//
// The profile is chosen once, when the song starts (song_rewind): its tick
// is what song_tick runs from then on, its mix law what the voices read.
// song_set_mode only says which one the next start takes. A MOD song always
// plays the ProTracker profile: the default mode is the intro's own subset
// of the XM format.
#include <cstring>

#include "music/profile.h"
#include "music/profile_complete.h"
#include "music/profile_default.h"
#include "music/profile_modplug.h"
#include "music/profile_protracker.h"
#include "music/channel.h"
#include "music/mixer.h"

static const PlaybackProfile* const PROFILES[] = {&DEFAULT_PROFILE, &COMPLETE_PROFILE, &PROTRACKER_PROFILE,
                                                      &MODPLUG_PROFILE};

const PlaybackProfile* find_profile(const char* name) {
    if (!name) return nullptr;
    for (const PlaybackProfile* profile : PROFILES)
        if (strcmp(profile->name, name) == 0) return profile;
    return nullptr;
}

const PlaybackProfile* profile_for_mode(int32_t mode) {
    return mode == PLAY_COMPLETE ? &COMPLETE_PROFILE : &DEFAULT_PROFILE;
}

const PlaybackProfile* profile_for_song(const Song* song, int32_t mode) {
    if (song->format == SONG_FORMAT_MOD) return &PROTRACKER_PROFILE;
    // A song saved by ModPlug Tracker plays complete mode by its rules.
    if (mode == PLAY_COMPLETE && plays_as_modplug(song)) return &MODPLUG_PROFILE;
    return profile_for_mode(mode);
}

void song_set_mode(Song* song, int32_t mode) {
    if (song) song->play_mode = profile_for_song(song, mode)->mode;
}

void song_tick(Song* song) { song->profile->tick(song); }

void song_rewind(Song* song) {
    song->speed = song->default_speed;
    song->global_volume = song->initial_global_volume;
    song->next_row = -1;
    song->next_order = -1;
    song->row = 0;
    song->order = 0;
    song->tick = 0;
    song->samples_left_in_tick = 0;
    song->restart_count = 0;
    const PlaybackProfile* profile = profile_for_song(song, song->play_mode);
    song->profile = profile;
    song->mode = profile->mode;
    song->mix_law = profile->mix_law;
    // A new song never finds voices still pointing at another song's samples.
    mixer_reset_voices();
    channel_states_reset(song);
    // The profile starts on silent channels (it may set their sides).
    profile->start(song);
}
