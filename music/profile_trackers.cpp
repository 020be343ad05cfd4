// profile_trackers.cpp - the kind of tracker a song's bytes name, and the
// mix law complete mode plays each kind by.
//
// The laws differ in their panning and their master level. Measured from
// openmpt123's renders of one voice of a square wave, at full volume:
// - FastTracker 2 and its clones, OpenMPT 1.23 on under its own name, and
//   a MilkyTracker that saves its version: the square-root panning, and 3/8
//   of the sample's level on a side panned fully there, whatever the
//   channel count (so 0.265 in the middle);
// - OpenMPT before 1.23, MilkyTracker without a version, MadTracker 2, the
//   converters, the other trackers and the songs that name none: the linear panning, at the same
//   3/8 (0.1875 in the middle);
// - ModPlug Tracker 1.x: the linear panning at a master level set by the
//   song's channel count, 1/4 of the sample's level up to 5 channels and
//   down to 0.127 from 30 on, falling by steps of two channels.
// None of them limits or normalises the mix: the 16-bit output clips it.
#include <cstring>

#include "music/profile_trackers.h"

// ---------------------------------------------------------------------------
// The kind of tracker
//
// A stand-in: it reads the tracker's name in the header alone (and, for a
// "FastTracker v2.00", how the title is padded). A recogniser reading the
// whole file takes its place here, behind tracker_kind_of.

static const size_t TITLE_AT = 17;
static const size_t TITLE_BYTES = 20;
static const size_t TRACKER_AT = 38;
static const size_t TRACKER_BYTES = 20;
static const size_t NAME_BYTES = 60;

static bool starts_with(const uint8_t* field, const char* text) {
    return memcmp(field, text, strlen(text)) == 0;
}

// OpenMPT names its version after its name: "1.23.03.00", or "1.23". At
// most three digits are read on each side of the point, all within the field.
static int32_t openmpt_kind(const uint8_t* version) {
    int32_t major = 0, minor = 0;
    const uint8_t* c = version;
    while (*c >= '0' && *c <= '9' && major < 100) major = major * 10 + (*c++ - '0');
    if (*c == '.') {
        c++;
        while (*c >= '0' && *c <= '9' && minor < 100) minor = minor * 10 + (*c++ - '0');
    }
    return major > 1 || (major == 1 && minor >= 23) ? TRACKER_OPENMPT : TRACKER_OLD_OPENMPT;
}

int32_t tracker_kind_of(const uint8_t* bytes, size_t count) {
    uint8_t head[NAME_BYTES] = {};
    if (bytes) memcpy(head, bytes, count < NAME_BYTES ? count : NAME_BYTES);
    const uint8_t* tracker = head + TRACKER_AT;
    if (starts_with(tracker, "FastTracker v2.00")) {
        // FastTracker 2 pads the title with spaces; ModPlug Tracker, saving
        // under FastTracker's name, with zeros.
        const uint8_t* title = head + TITLE_AT;
        return memchr(title, 0, TITLE_BYTES) ? TRACKER_MODPLUG : TRACKER_FT2_COMPATIBLE;
    }
    if (starts_with(tracker, "OpenMPT ")) return openmpt_kind(tracker + strlen("OpenMPT "));
    if (starts_with(tracker, "MilkyTracker")) {
        // A version after the name ("MilkyTracker 1.00.00"): it saves as
        // FastTracker 2 plays.
        size_t at = strlen("MilkyTracker");
        bool versioned = at + 1 < TRACKER_BYTES && tracker[at] == ' ' && tracker[at + 1] >= '0' && tracker[at + 1] <= '9';
        return versioned ? TRACKER_FT2_COMPATIBLE : TRACKER_MILKYTRACKER;
    }
    if (starts_with(tracker, "MadTracker")) return TRACKER_MADTRACKER;
    if (starts_with(tracker, "MOD2XM") || starts_with(tracker, "Converted") || starts_with(tracker, "..converted"))
        return TRACKER_CONVERTER;
    for (size_t i = 0; i < TRACKER_BYTES; i++)
        if (tracker[i] != 0 && tracker[i] != ' ') return TRACKER_OTHER;
    return TRACKER_UNKNOWN;
}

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

const MixLaw FT2_MIX_LAW = {PANNING_ROOT, true, COMPLETE_CLOCK, true, THREE_EIGHTHS, nullptr, true};
static const MixLaw LINEAR_LAW = {PANNING_LINEAR, true, COMPLETE_CLOCK, true, THREE_EIGHTHS, nullptr, true};
static const MixLaw MODPLUG_LAW = {PANNING_LINEAR, true, COMPLETE_CLOCK, true, 0, MODPLUG_AMPLIFICATION, true};

static const MixLaw* const LAWS[TRACKER_KINDS] = {
    &LINEAR_LAW,  // TRACKER_UNKNOWN
    &FT2_MIX_LAW,     // TRACKER_FT2_COMPATIBLE
    &MODPLUG_LAW, // TRACKER_MODPLUG
    &FT2_MIX_LAW,     // TRACKER_OPENMPT
    &LINEAR_LAW,  // TRACKER_MILKYTRACKER
    &LINEAR_LAW,  // TRACKER_MADTRACKER
    &LINEAR_LAW,  // TRACKER_CONVERTER
    &LINEAR_LAW,  // TRACKER_OTHER
    &LINEAR_LAW,  // TRACKER_OLD_OPENMPT
};

const MixLaw* tracker_mix_law(int32_t kind) {
    return kind >= 0 && kind < TRACKER_KINDS ? LAWS[kind] : &FT2_MIX_LAW;
}
