// profile_trackers.h - what differs between the trackers that save songs:
// the mix law complete mode plays a song by, chosen by the tracker that
// saved it (its kind, version and name as the recogniser gives them:
// tracker.h).
#pragma once

#include <cstdint>

#include "music/tracker.h"
#include "music/voice.h"

// FastTracker 2's law, which complete mode's profile carries.
extern const MixLaw FT2_MIX_LAW;

// The mix law complete mode plays a song saved by that tracker by: its
// kind, OpenMPT's version (0x01230000 for 1.23; 0 when the file stores none)
// and its name as tracker_of gives it (null reads as empty).
const MixLaw* tracker_mix_law(TrackerKind kind, uint32_t version, const char* name);

// OpenMPT's version as a song saved by it plays: the version stored (as
// tracker_mix_law takes it), else the one its name gives, else today's
// (0xFFFFFFFF).
uint32_t openmpt_version_played(uint32_t version, const char* name);

// The kind a tracker_kind_name names; false for no kind.
bool tracker_kind_named(const char* name, TrackerKind* kind);

// The law complete mode plays the song by: that of the tracker that saved
// it, or of the kind song_set_profile put in its place (as that kind plays
// today: with no version or name of its own).
const MixLaw* song_tracker_mix_law(const Song* song);

// The mix levels of OpenMPT (an OPENMPT_MIX_...) that play a song as the
// law tracker_mix_law gives that tracker: OpenMPT plays a song whose chunks
// store none as it plays the file without them.
int32_t tracker_mix_levels(TrackerKind kind, uint32_t version, const char* name);

// The law OpenMPT plays a song of so many channels by, at those mix levels
// (an OPENMPT_MIX_... other than NONE) and that sample pre-amp (1 to 2000).
void openmpt_mix_law(int32_t mix_levels, int32_t preamp, int32_t channels, MixLaw* law);
