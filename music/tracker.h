// tracker.h - which tracker saved an XM song, read from what the file holds:
// the 20-byte tracker field, the version word and, for files whose field
// says "FastTracker v2.00", the habits of their layout (how the title and the
// empty instruments are padded and sized, bytes FastTracker 2 leaves where
// others write zeros, the chunks ModPlug Tracker and OpenMPT add after the
// samples). The name is the one openmpt123 prints on its "Tracker" line, so
// a song's group reads the same in both players' reports; the kind is what a
// playback profile is chosen by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum TrackerKind : uint8_t {
    TRACKER_UNKNOWN,        // no name, or a "FastTracker v2.00" file whose habits fit no one tracker
    TRACKER_FASTTRACKER2,   // FastTracker 2 or a clone that saves as it does
    TRACKER_MODPLUG_OLD,    // ModPlug Tracker 1.09 and older (the 1.0 beta among them)
    TRACKER_MODPLUG,        // ModPlug Tracker 1.10 to 1.16
    TRACKER_OPENMPT,        // OpenMPT; its version is in Tracker::version
    TRACKER_MILKYTRACKER,
    TRACKER_MADTRACKER,     // MadTracker 2
    TRACKER_SKALE,          // Skale Tracker (also spelt "Sk@le Tracker")
    TRACKER_MOD2XM,         // the MOD2XM converter
    TRACKER_CONVERTER,      // another converter that says so in its field
    TRACKER_OTHER,          // any other tracker named in the field, under that name
};

struct Tracker {
    TrackerKind kind = TRACKER_UNKNOWN;
    // OpenMPT's version as it stores it, one byte per part (0x01171A00 is
    // 1.17.1A.00); 0 for every other kind.
    uint32_t version = 0;
    // As openmpt123 names it: UTF-8, the field's own characters read as code
    // page 437; a name may hold a line break when the field does.
    std::string name;
    // What OpenMPT's song chunk stores about its mix, each 0 where it stores
    // none or a value OpenMPT never writes: the mix levels (an
    // OPENMPT_MIX_... of music.h), the sample pre-amp (1 to 2000) and the
    // song's global volume at its start (1 to 256).
    uint8_t mix_levels = 0;
    uint16_t preamp = 0;
    uint16_t global_volume = 0;
    // Whether OpenMPT's song chunk asks for the format's own play behaviour:
    // true where its flags ("MSF.") set compatible play (from 1.18 on; from
    // 1.26 on where they also set any flag of the play behaviours they then
    // list one by one); false where they do not, or the chunk stores none,
    // and in every version before 1.18, which ModPlug Tracker's rules play.
    bool compatible_play = false;
    // Where OpenMPT's chunks begin in the file, 0 where it has none: the
    // bytes before them are the file as another tracker would read it.
    uint64_t openmpt_chunks_at = 0;
};

// The tracker that saved the XM file of size bytes at data (the whole file).
// Reads only inside it: a file cut short reads as if zeros followed. A file
// that is no XM file (another format) is TRACKER_UNKNOWN, "Unknown".
Tracker tracker_of(const uint8_t* data, size_t size);

// A short lower-case word for the kind ("fasttracker2", "openmpt", ...), for
// reports and profile names.
const char* tracker_kind_name(TrackerKind kind);
