// profile_trackers.h - what differs between the trackers that save songs:
// the kind of tracker a song's bytes name, and the mix law complete mode
// plays each kind by (the kinds: playback_profile.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "music/playback_profile.h"
#include "music/voice.h"

// The kind of tracker that saved a song, from the first count bytes of its
// file (the title, the tracker's name and the version: the first 60 bytes;
// fewer read as zeros). A TrackerKind.
int32_t tracker_kind_of(const uint8_t* bytes, size_t count);

// FastTracker 2's law, which complete mode's profile carries.
extern const MixLaw FT2_MIX_LAW;

// The mix law complete mode plays a song saved by a tracker of that kind
// by; any other value plays FastTracker 2's.
const MixLaw* tracker_mix_law(int32_t kind);
