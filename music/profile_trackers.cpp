// profile_trackers.cpp - the mix law complete mode plays a song by, chosen
// by the tracker that saved it (recognised by tracker_of).
//
// The laws differ in their panning and their master level. Measured from
// openmpt123's renders of one voice of a square wave, at full volume:
// - FastTracker 2 and its clones, OpenMPT 1.23 on under its own name, and
//   a MilkyTracker that saves its version: the square-root panning, and 3/8
//   of the sample's level on a side panned fully there, whatever the
//   channel count (so 0.265 in the middle);
// - OpenMPT before 1.23 (among them the early OpenMPT that saves as
//   "FastTracker v2.00" and stores its version in its own chunks),
//   MilkyTracker without a version, MadTracker 2, Skale, MOD2XM and the
//   other converters, the other trackers and the songs that name none
//   ("Unknown"): the linear panning, at the same 3/8 (0.1875 in the middle);
// - ModPlug Tracker 1.x (1.09 and older, and 1.10 to 1.16): the linear
//   panning at a master level set by the song's channel count, 1/4 of the
//   sample's level up to 5 channels and down to 0.127 from 30 on, falling by
//   steps of two channels.
// OpenMPT stores in its chunks how it mixes the song (its mix levels), the
// sample pre-amp and the global volume the song starts at, and plays by
// those whatever its version (openmpt_mix_law): at 48, the pre-amp a song
// of its own gets, its levels are the laws above; where the chunks store no
// mix levels it plays the file as it plays it without them.
// None of them limits or normalises the mix: the 16-bit output clips it.
// All of them time the voices' ramps (voice.h): a sounding voice slid to
// another level moves over the tick, the rest over short ramps, which are
// 5 ms each way for FastTracker 2 and its clones (a "FastTracker v2.00"
// that passes for FastTracker 2 itself) and 0.363 ms rising, 0.952 ms
// falling for every other tracker, the root-panning ones among them.
#include <cstdio>
#include <cstring>

#include "music/profile_trackers.h"

// ---------------------------------------------------------------------------
// The mix laws

// Complete mode's common ground: the envelope's full room, the clock at
// which the note at period 1712 plays at 8363 Hz, and linear periods slid
// past the table wrapping round.
static const int64_t COMPLETE_CLOCK = 8363 * 1712;
static const int32_t THREE_EIGHTHS = 24576; // 3/8 in 16.16

// ModPlug Tracker's master level by channel count, in 16.16.
static const int32_t MODPLUG_AMPLIFICATION[AMPLIFIED_CHANNEL_COUNTS] = {
    16384, 16384, 16384, 16384, 16384, 16384, // up to 5 channels: 1/4
    13952, 13952, 12288, 12288, 11520, 11520, 10880, 10880, 10240, 10240, // 6 to 15
    9728,  9728,  9472,  9472,  9344,  9344,  9088,  9088,  8832,  8832, // 16 to 25
    8704,  8704,  8448,  8448,  8320,  8320,  8320, // 26 to 32 (and more)
};

// The short ramps: FastTracker 2's own 5 ms each way; the others' 0.363 ms
// rising and 0.952 ms falling.
static const int32_t FT2_RAMP = 5000;
static const int32_t RISE = 363;
static const int32_t FALL = 952;

const MixLaw FT2_MIX_LAW = {PANNING_ROOT, true, COMPLETE_CLOCK, true, THREE_EIGHTHS, nullptr, true, FT2_RAMP, FT2_RAMP};
static const MixLaw ROOT_LAW = {PANNING_ROOT, true, COMPLETE_CLOCK, true, THREE_EIGHTHS, nullptr, true, RISE, FALL};
static const MixLaw LINEAR_LAW = {PANNING_LINEAR, true, COMPLETE_CLOCK, true, THREE_EIGHTHS, nullptr, true, RISE, FALL};
static const MixLaw MODPLUG_LAW = {PANNING_LINEAR, true, COMPLETE_CLOCK, true, 0, MODPLUG_AMPLIFICATION, true,
                                   RISE, FALL};

// OpenMPT from 1.23 on plays by FastTracker 2's panning.
static const uint32_t OPENMPT_ROOT_PANNING = 0x01230000;

// A field that names OpenMPT without the four-part version the recogniser
// reads ("OpenMPT 1.23") gives its major and minor version in decimal,
// read here digit by digit into the stored form's bytes (1.23 is
// 0x01230000); a name with no version at all is taken as OpenMPT of today.
uint32_t openmpt_version_played(uint32_t version, const char* name) {
    if (version) return version;
    const uint32_t TODAY = 0xFFFFFFFF;
    const char* prefix = "OpenMPT ";
    if (!name || strncmp(name, prefix, strlen(prefix)) != 0) return TODAY;
    const char* c = name + strlen(prefix);
    while (*c == ' ') c++;
    if (*c < '0' || *c > '9') return TODAY;
    // Each part is one byte: a part of more than two digits reads as 0xFF.
    auto part = [&c]() {
        uint32_t value = 0;
        int32_t digits = 0;
        for (; *c >= '0' && *c <= '9'; c++, digits++) value = value * 16 + static_cast<uint32_t>(*c - '0');
        return digits > 2 ? 0xFFu : value;
    };
    uint32_t major = part(), minor = 0;
    if (*c == '.') {
        c++;
        minor = part();
    }
    return major << 24 | minor << 16;
}

static bool openmpt_pans_by_root(uint32_t version, const char* name) {
    return openmpt_version_played(version, name) >= OPENMPT_ROOT_PANNING;
}

// MilkyTracker that writes its version after its name ("MilkyTracker
// 1.00.00") saves as FastTracker 2 plays.
static bool milkytracker_versioned(const char* name) {
    const char* prefix = "MilkyTracker ";
    if (!name || strncmp(name, prefix, strlen(prefix)) != 0) return false;
    const char* c = name + strlen(prefix);
    return *c >= '0' && *c <= '9';
}

const MixLaw* tracker_mix_law(TrackerKind kind, uint32_t version, const char* name) {
    switch (kind) {
    case TRACKER_FASTTRACKER2: return &FT2_MIX_LAW;
    case TRACKER_OPENMPT: return openmpt_pans_by_root(version, name) ? &ROOT_LAW : &LINEAR_LAW;
    case TRACKER_MILKYTRACKER: return milkytracker_versioned(name) ? &ROOT_LAW : &LINEAR_LAW;
    case TRACKER_MODPLUG_OLD:
    case TRACKER_MODPLUG: return &MODPLUG_LAW;
    case TRACKER_UNKNOWN:
    case TRACKER_MADTRACKER:
    case TRACKER_SKALE:
    case TRACKER_MOD2XM:
    case TRACKER_CONVERTER:
    case TRACKER_OTHER: return &LINEAR_LAW;
    }
    return &FT2_MIX_LAW;
}

int32_t tracker_mix_levels(TrackerKind kind, uint32_t version, const char* name) {
    const MixLaw* law = tracker_mix_law(kind, version, name);
    if (law == &MODPLUG_LAW) return OPENMPT_MIX_ORIGINAL;
    if (law == &LINEAR_LAW) return OPENMPT_MIX_LINEAR;
    return OPENMPT_MIX_ROOT;
}

// OpenMPT's levels, measured from openmpt123's renders of one voice at full
// volume with each mix level and pre-amp stored:
// - the original mix: ModPlug Tracker's linear panning, each side at
//   floor(pre-amp x 64 / d) / 512 of the sample's level on a side panned
//   fully there, d set by the channel count (24 up to 5 channels, then one
//   step for every two channels more, to 47 from 30 on): at 48 the levels
//   of MODPLUG_AMPLIFICATION;
// - the soft panning: each side at the full level from the far side up to
//   the middle, and from there down to nothing as the linear panning falls
//   (twice its share, at most all of it), so a voice in the middle plays
//   each side at the level the others play fully panned;
// - the linear and the square-root panning: pre-amp / 128 of the sample's
//   level on a side panned fully there (3/8 at 48).
static const int32_t ORIGINAL_DIVISORS[16] = {24, 24, 24, 28, 32, 34, 36, 38, 40, 41, 42, 43, 44, 45, 46, 47};

void openmpt_mix_law(int32_t mix_levels, int32_t preamp, int32_t channels, MixLaw* law) {
    if (mix_levels == OPENMPT_MIX_ORIGINAL) {
        *law = MODPLUG_LAW;
        int32_t step = (channels < 0 ? 0 : channels) / 2;
        int32_t divisor = ORIGINAL_DIVISORS[step < 16 ? step : 15];
        law->amplification = preamp * 64 / divisor * 128;
        law->amplification_by_channels = nullptr;
        return;
    }
    *law = mix_levels == OPENMPT_MIX_ROOT ? ROOT_LAW : LINEAR_LAW;
    if (mix_levels == OPENMPT_MIX_SOFT_PANNING) law->panning = PANNING_SOFT;
    law->amplification = preamp * 512;
}

bool tracker_kind_named(const char* name, TrackerKind* kind) {
    for (int32_t k = TRACKER_UNKNOWN; name && k <= TRACKER_OTHER; k++) {
        if (strcmp(tracker_kind_name(static_cast<TrackerKind>(k)), name) == 0) {
            *kind = static_cast<TrackerKind>(k);
            return true;
        }
    }
    return false;
}

const MixLaw* song_tracker_mix_law(const Song* song) {
    TrackerKind kind = static_cast<TrackerKind>(song->law_tracker_kind);
    bool own = song->law_tracker_kind == song->tracker_kind;
    // What a song's OpenMPT chunks store holds over its version.
    if (own && kind == TRACKER_OPENMPT && song->openmpt_mix_law) return song->openmpt_mix_law;
    return tracker_mix_law(kind, own ? song->tracker_version : 0, own ? song->tracker_name : nullptr);
}

const char* song_law_tracker_name(const Song* song) {
    return song ? tracker_kind_name(static_cast<TrackerKind>(song->law_tracker_kind)) : "";
}

const char* song_mix_law_name(const Song* song) {
    if (!song) return "";
    const MixLaw* law = song_tracker_mix_law(song);
    if (law && law == song->openmpt_mix_law) {
        static const char* const LEVELS[] = {"", "ModPlug's linear panning by channel count", "soft panning",
                                             "linear panning", "square-root panning"};
        static char name[96];
        snprintf(name, sizeof name, "%s at the pre-amp %d", LEVELS[song->openmpt_mix_levels % 5],
                 song->openmpt_preamp);
        return name;
    }
    if (law == &FT2_MIX_LAW || law == &ROOT_LAW) return "square-root panning at 3/8";
    if (law == &LINEAR_LAW) return "linear panning at 3/8";
    return "linear panning at ModPlug's level by channel count";
}
