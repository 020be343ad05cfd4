// profile.cpp - the registry of the playback profiles, and the song's start,
// where the profile it plays in is chosen.
//
// The profile is chosen once, when the song starts (song_rewind): its tick
// is what song_tick runs from then on, its mix law what the voices read.
// song_set_mode only says which one the next start takes. A MOD song always
// plays the ProTracker profile: the default mode is the intro's own subset
// of the XM format.
#include <cstdio>
#include <cstring>

#include "music/profile.h"
#include "music/profile_complete.h"
#include "music/profile_default.h"
#include "music/profile_madtracker.h"
#include "music/profile_modplug.h"
#include "music/profile_openmpt.h"
#include "music/profile_protracker.h"
#include "music/profile_trackers.h"
#include "music/channel.h"
#include "music/mixer.h"

static const PlaybackProfile* const PROFILES[] = {&DEFAULT_PROFILE, &COMPLETE_PROFILE, &PROTRACKER_PROFILE,
                                                     &MADTRACKER_PROFILE,
                                                     &MODPLUG_PROFILE, &OPENMPT_PROFILE};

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
    if (mode == PLAY_COMPLETE && song->law_tracker_kind == TRACKER_MADTRACKER) return &MADTRACKER_PROFILE;
    // A song saved by ModPlug Tracker plays complete mode by its rules.
    if (mode == PLAY_COMPLETE && plays_as_modplug(song)) return &MODPLUG_PROFILE;
    // One saved by OpenMPT, by the rules of the version that saved it.
    if (mode == PLAY_COMPLETE && song->law_tracker_kind == TRACKER_OPENMPT) return openmpt_profile(song);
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

// A profile asked for by name: a registered one, or a kind of tracker, which
// plays complete mode by that tracker's mix law.
bool song_set_profile(Song* song, const char* name) {
    if (!song) return false;
    TrackerKind kind;
    // A kind of tracker first: a tracker's own profile shares its name, and
    // plays by that kind's rules and mix law whatever saved the song.
    if (tracker_kind_named(name, &kind)) {
        song->play_mode = PLAY_COMPLETE;
        song->law_tracker_kind = kind;
    } else if (const PlaybackProfile* profile = find_profile(name)) {
        song->play_mode = profile->mode;
        song->law_tracker_kind = song->tracker_kind;
    } else {
        return false;
    }
    return true;
}

const char* music_profile_names() {
    static char names[256];
    if (names[0]) return names;
    size_t at = 0;
    auto add = [&](const char* name) {
        at += static_cast<size_t>(snprintf(names + at, sizeof names - at, "%s%s", at ? ", " : "", name));
        if (at >= sizeof names) at = sizeof names - 1;
    };
    for (const PlaybackProfile* profile : PROFILES) add(profile->name);
    for (int32_t k = TRACKER_UNKNOWN; k <= TRACKER_OTHER; k++) {
        const char* name = tracker_kind_name(static_cast<TrackerKind>(k));
        if (!find_profile(name)) add(name);
    }
    return names;
}

const char* song_profile_name(const Song* song) { return song ? profile_for_song(song, song->play_mode)->name : ""; }
