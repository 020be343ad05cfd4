// tracker.cpp - the tracker that saved an XM song. Most trackers write their
// own name into the tracker field. FastTracker 2, ModPlug Tracker and early
// OpenMPT all write "FastTracker v2.00", and tell themselves apart only by
// their habits:
// - FastTracker 2 pads the song's title with spaces, stores an empty
//   instrument in 33 bytes, and leaves the same stale byte in every
//   instrument's type field;
// - ModPlug Tracker pads the title with zeros, stores an empty instrument in
//   263 bytes with no sample header size, writes zeros where FastTracker 2
//   leaves stale bytes (each sample's reserved byte, the instrument's
//   reserved bytes that follow the fadeout), and may add chunks after the
//   samples ("text", "MIDI", "PNAM", "CNAM"); version 1.09 and older saves
//   samples whose loop type has both bits set;
// - OpenMPT adds its own chunks after those ("XTPM" for the instruments,
//   "STPM" for the song, with the version that last saved it).
// A file whose habits contradict each other, or that stores an empty
// instrument in a size neither writes, is named "Unknown".
#include "music/tracker.h"
#include "music/music.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads the file as if zeros followed its end. Positions are 64-bit, so a
// walk by the sizes a file declares cannot wrap on a 32-bit system.
struct Bytes {
    const uint8_t* data;
    uint64_t size;

    uint8_t u8(uint64_t at) const { return at < size ? data[at] : 0; }
    uint32_t u16(uint64_t at) const { return u8(at) | static_cast<uint32_t>(u8(at + 1)) << 8; }
    uint32_t u32(uint64_t at) const { return u16(at) | u16(at + 2) << 16; }
    bool has(uint64_t at, const char* id) const {
        for (size_t i = 0; i < 4; i++)
            if (u8(at + i) != static_cast<uint8_t>(id[i])) return false;
        return at + 4 <= size;
    }
};

const char* const XM_SIGNATURE = "Extended Module: ";
const size_t TITLE_AT = 17, TITLE_SIZE = 20;
const size_t TRACKER_AT = 38, TRACKER_SIZE = 20;
const size_t VERSION_AT = 58, HEADER_SIZE_AT = 60;
const size_t PATTERN_COUNT_AT = 70, INSTRUMENT_COUNT_AT = 72;
const uint32_t FORMAT_VERSION = 0x0104;

const uint32_t FASTTRACKER2_EMPTY_INSTRUMENT = 33;
const uint32_t MODPLUG_EMPTY_INSTRUMENT = 263;
const uint32_t SAMPLE_HEADER_SIZE = 40;
const uint8_t LOOP_BOTH_BITS = 3;
// OpenMPT's chunks began with 1.17; an earlier version stored in one reads as it.
const uint32_t OPENMPT_FIRST_VERSION = 0x01170000;

const char* const FASTTRACKER2_FIELD = "FastTracker v2.00   ";
const char* const MODPLUG_BETA_FIELD = "FastTracker v 2.00  ";

// Code page 437 from 0x7F up, as UTF-8 (0xFF is the no-break space).
const char* const CP437_HIGH[129] = {
    "\u2302",
    "\u00C7", "\u00FC", "\u00E9", "\u00E2", "\u00E4", "\u00E0", "\u00E5", "\u00E7",
    "\u00EA", "\u00EB", "\u00E8", "\u00EF", "\u00EE", "\u00EC", "\u00C4", "\u00C5",
    "\u00C9", "\u00E6", "\u00C6", "\u00F4", "\u00F6", "\u00F2", "\u00FB", "\u00F9",
    "\u00FF", "\u00D6", "\u00DC", "\u00A2", "\u00A3", "\u00A5", "\u20A7", "\u0192",
    "\u00E1", "\u00ED", "\u00F3", "\u00FA", "\u00F1", "\u00D1", "\u00AA", "\u00BA",
    "\u00BF", "\u2310", "\u00AC", "\u00BD", "\u00BC", "\u00A1", "\u00AB", "\u00BB",
    "\u2591", "\u2592", "\u2593", "\u2502", "\u2524", "\u2561", "\u2562", "\u2556",
    "\u2555", "\u2563", "\u2551", "\u2557", "\u255D", "\u255C", "\u255B", "\u2510",
    "\u2514", "\u2534", "\u252C", "\u251C", "\u2500", "\u253C", "\u255E", "\u255F",
    "\u255A", "\u2554", "\u2569", "\u2566", "\u2560", "\u2550", "\u256C", "\u2567",
    "\u2568", "\u2564", "\u2565", "\u2559", "\u2558", "\u2552", "\u2553", "\u256B",
    "\u256A", "\u2518", "\u250C", "\u2588", "\u2584", "\u258C", "\u2590", "\u2580",
    "\u03B1", "\u00DF", "\u0393", "\u03C0", "\u03A3", "\u03C3", "\u00B5", "\u03C4",
    "\u03A6", "\u0398", "\u03A9", "\u03B4", "\u221E", "\u03C6", "\u03B5", "\u2229",
    "\u2261", "\u00B1", "\u2265", "\u2264", "\u2320", "\u2321", "\u00F7", "\u2248",
    "\u00B0", "\u2219", "\u00B7", "\u221A", "\u207F", "\u00B2", "\u25A0", "\u00A0",
};

// The field as text: the trailing zeros and spaces cut, a zero inside it
// read as a space, the rest as code page 437 (the control characters below
// 0x20 stand as they are). A line break that ends it is not shown.
std::string field_text(const Bytes& file) {
    size_t end = TRACKER_SIZE;
    while (end > 0 && (file.u8(TRACKER_AT + end - 1) == 0 || file.u8(TRACKER_AT + end - 1) == ' ')) end--;
    bool ends_in_line_break = end > 0 && file.u8(TRACKER_AT + end - 1) == '\n';
    std::string text;
    for (size_t i = 0; i < end; i++) {
        uint8_t c = file.u8(TRACKER_AT + i);
        if (c == 0) text += ' ';
        else if (c < 0x7F) text += static_cast<char>(c);
        else text += CP437_HIGH[c - 0x7F];
    }
    if (ends_in_line_break) text.pop_back();
    return text;
}

bool field_is(const Bytes& file, const char* field) {
    for (size_t i = 0; i < TRACKER_SIZE; i++)
        if (file.u8(TRACKER_AT + i) != static_cast<uint8_t>(field[i])) return false;
    return true;
}

bool starts_with(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// An OpenMPT version as OpenMPT names it: "1.17.02.48", or "1.17" when the
// last two parts are zero.
std::string version_text(uint32_t version) {
    char text[24];
    if (version & 0xFFFF)
        std::snprintf(text, sizeof text, "%X.%02X.%02X.%02X", version >> 24, (version >> 16) & 0xFF,
                      (version >> 8) & 0xFF, version & 0xFF);
    else
        std::snprintf(text, sizeof text, "%X.%02X", version >> 24, (version >> 16) & 0xFF);
    return text;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The version in a field "OpenMPT 1.26.12.00" (four dotted parts of one or
// two hex digits), or 0 when it holds none in that form.
uint32_t field_version(const std::string& text) {
    size_t at = std::strlen("OpenMPT ");
    while (at < text.size() && text[at] == ' ') at++;
    uint32_t version = 0;
    for (int part = 0; part < 4; part++) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') return 0;
            at++;
        }
        int digits = 0, value = 0;
        while (at < text.size() && digits < 2 && hex_digit(text[at]) >= 0) {
            value = value * 16 + hex_digit(text[at++]);
            digits++;
        }
        if (digits == 0) return 0;
        version = version << 8 | static_cast<uint32_t>(value);
    }
    return version;
}

// What the walk over the patterns, instruments and chunks saw.
struct Habits {
    bool instrument_types_differ = false; // FastTracker 2 leaves one stale type byte in all
    bool stale_bytes = false;             // a sample's reserved byte or an instrument's reserved bytes set
    bool empty_in_modplug_size = false;   // an empty instrument of 263 bytes, no sample header size
    bool empty_in_other_size = false;     // an empty instrument neither writes, or one cut before its size
    bool loop_both_bits = false;          // a sample whose loop type has both bits set
    bool modplug_chunk = false;           // "text", "MIDI", "PNAM" or "CNAM" after the samples
    bool openmpt_chunk = false;           // "XTPM" or "STPM"
    uint64_t openmpt_at = 0;              // where the first of them begins
    uint32_t openmpt_version = 0;         // the version that last saved it, from "STPM"
    uint8_t mix_levels = 0;               // OPENMPT_MIX_..., from "STPM"
    uint16_t preamp = 0;
    uint16_t global_volume = 0;
    bool compatible_flag = false;         // the flags' first bit
    bool behaviour_flags = false;         // any flag set past their first two bytes
};

// OpenMPT's mix levels as it stores them: 0 to 2 its original mix (which
// its first release candidates kept), 3 the soft panning, 4 the linear
// panning, 5 the square-root panning of FastTracker 2. It writes no other.
const uint8_t STORED_MIX_LEVELS[] = {OPENMPT_MIX_ORIGINAL, OPENMPT_MIX_ORIGINAL, OPENMPT_MIX_ORIGINAL,
                                     OPENMPT_MIX_SOFT_PANNING, OPENMPT_MIX_LINEAR, OPENMPT_MIX_ROOT};
const uint32_t HIGHEST_PREAMP = 2000;
const uint32_t FULL_GLOBAL_VOLUME = 256;

// The versions from which OpenMPT reads its flag of compatible play, and
// from which it lists the play behaviours one by one after it.
const uint32_t COMPATIBLE_FLAG = 0x01180000;
const uint32_t BEHAVIOURS_LISTED = 0x01260000;

// The major and minor version a field such as "OpenMPT 1.26" names (in
// decimal, read as the stored form's bytes: 1.26 is 0x01260000), 0 where
// it names none.
uint32_t field_version_played(const std::string& text) {
    size_t at = std::strlen("OpenMPT ");
    if (text.compare(0, at, "OpenMPT ") != 0) return 0;
    uint32_t version = 0;
    for (int part = 0; part < 2; part++) {
        if (part == 1) {
            if (at >= text.size() || text[at] != '.') break;
            at++;
        }
        uint32_t value = 0;
        for (int digits = 0; at < text.size() && digits < 2 && text[at] >= '0' && text[at] <= '9'; digits++)
            value = value * 16 + static_cast<uint32_t>(text[at++] - '0');
        version |= value << (part == 0 ? 24 : 16);
    }
    return version;
}

// A property's value: its bytes read as one little-endian number (past the
// fourth they are ignored). False for a property whose bytes run past the
// file's end, or that has none.
bool property_value(const Bytes& file, uint64_t at, uint32_t* value) {
    uint32_t size = file.u16(at + 4);
    if (size == 0 || at + 6 + size > file.size) return false;
    *value = 0;
    for (uint32_t i = 0; i < size && i < 4; i++) *value |= static_cast<uint32_t>(file.u8(at + 6 + i)) << (8 * i);
    return true;
}

// OpenMPT's chunks: "XTPM", then per property a code, a size and that many
// bytes for each instrument, up to "STPM"; then per property a code, a size
// and the value, each code written in reverse. Keeps the version stored as
// "LSWV", the mix levels ("PMM."), the sample pre-amp ("SPA.") and the
// global volume the song starts at ("DGV."); a value OpenMPT never writes
// (a mix level past 5, a pre-amp of 0 or past 2000, a global volume of 0
// or past 256, which plays as 256) is taken as none.
void openmpt_chunks(const Bytes& file, uint64_t at, uint32_t instruments, Habits* habits) {
    if (file.has(at, "XTPM")) {
        at += 4;
        while (at + 6 <= file.size && !file.has(at, "STPM")) at += 6 + static_cast<uint64_t>(file.u16(at + 4)) * instruments;
    }
    if (!file.has(at, "STPM")) return;
    for (at += 4; at + 6 <= file.size; at += 6 + file.u16(at + 4)) {
        uint32_t value = 0;
        if (!property_value(file, at, &value)) continue;
        if (file.has(at, "VWSL") && file.u16(at + 4) == 4 && !habits->openmpt_version) habits->openmpt_version = value;
        if (file.has(at, ".MMP") && value < sizeof STORED_MIX_LEVELS) habits->mix_levels = STORED_MIX_LEVELS[value];
        if (file.has(at, ".APS") && value >= 1 && value <= HIGHEST_PREAMP) habits->preamp = static_cast<uint16_t>(value);
        if (file.has(at, ".VGD") && value >= 1 && value <= FULL_GLOBAL_VOLUME)
            habits->global_volume = static_cast<uint16_t>(value);
        if (file.has(at, ".FSM")) {
            habits->compatible_flag = value & 1;
            for (uint32_t i = 2; i < file.u16(at + 4); i++)
                if (file.u8(at + 6 + i)) habits->behaviour_flags = true;
        }
    }
}

Habits habits_of(const Bytes& file) {
    Habits habits;
    uint64_t at = HEADER_SIZE_AT + file.u32(HEADER_SIZE_AT);
    for (uint32_t i = 0, count = file.u16(PATTERN_COUNT_AT); i < count && at < file.size; i++)
        at += static_cast<uint64_t>(file.u32(at)) + file.u16(at + 7);

    uint32_t instruments = file.u16(INSTRUMENT_COUNT_AT);
    int first_type = -1;
    for (uint32_t i = 0; i < instruments; i++) {
        if (at + 4 > file.size) { // not even the header's size is there
            habits.empty_in_other_size = true;
            break;
        }
        // The header holds what its size covers; beyond that it reads as zeros.
        uint32_t header_size = file.u32(at);
        auto field = [&](uint64_t offset, uint64_t width) {
            return offset + width <= header_size ? (width == 1 ? file.u8(at + offset)
                                                    : width == 2 ? file.u16(at + offset)
                                                                 : file.u32(at + offset))
                                                 : 0;
        };
        uint32_t type = field(26, 1), samples = field(27, 2), sample_header_size = field(29, 4);
        if (first_type < 0) first_type = static_cast<int>(type);
        else if (static_cast<int>(type) != first_type) habits.instrument_types_differ = true;
        if (samples == 0) {
            if (header_size == MODPLUG_EMPTY_INSTRUMENT && sample_header_size == 0) habits.empty_in_modplug_size = true;
            else if (header_size != FASTTRACKER2_EMPTY_INSTRUMENT) habits.empty_in_other_size = true;
        }
        for (uint64_t offset : {241, 242, 243, 244, 247})
            if (samples > 0 && field(offset, 1)) habits.stale_bytes = true;
        at += header_size;
        if (at > file.size) break;

        uint64_t data_size = 0;
        for (uint32_t s = 0; s < samples; s++, at += SAMPLE_HEADER_SIZE) {
            data_size += file.u32(at);
            if ((file.u8(at + 14) & 3) == LOOP_BOTH_BITS) habits.loop_both_bits = true;
            if (file.u8(at + 17)) habits.stale_bytes = true;
        }
        if (at > file.size || data_size > file.size - at) {
            at = file.size;
            break;
        }
        at += data_size;
    }

    while (file.has(at, "text") || file.has(at, "MIDI") || file.has(at, "PNAM") || file.has(at, "CNAM")) {
        habits.modplug_chunk = true;
        at += 8 + static_cast<uint64_t>(file.u32(at + 4));
    }
    if (file.has(at, "XTPM") || file.has(at, "STPM")) {
        habits.openmpt_chunk = true;
        habits.openmpt_at = at;
        openmpt_chunks(file, at, instruments, &habits);
    }
    return habits;
}

Tracker named(TrackerKind kind, std::string name, uint32_t version = 0) {
    Tracker tracker;
    tracker.kind = kind;
    tracker.version = version;
    tracker.name = std::move(name);
    return tracker;
}

Tracker openmpt(uint32_t version) {
    if (version < OPENMPT_FIRST_VERSION) version = OPENMPT_FIRST_VERSION;
    return named(TRACKER_OPENMPT, "OpenMPT " + version_text(version), version);
}

// A "FastTracker v2.00" file, by its habits.
Tracker by_habits(const Bytes& file, const Habits& habits) {
    Tracker unknown = named(TRACKER_UNKNOWN, "Unknown");
    if (file.u16(VERSION_AT) < FORMAT_VERSION || habits.empty_in_other_size) return unknown;
    Tracker modplug = habits.loop_both_bits ? named(TRACKER_MODPLUG_OLD, "ModPlug Tracker 1.09")
                                            : named(TRACKER_MODPLUG, "ModPlug Tracker 1.10 - 1.16");
    if (habits.modplug_chunk || habits.empty_in_modplug_size) return modplug;
    bool title_zero_padded = false;
    for (size_t i = 0; i < TITLE_SIZE; i++)
        if (file.u8(TITLE_AT + i) == 0) title_zero_padded = true;
    if (title_zero_padded) return habits.stale_bytes ? unknown : modplug;
    if (habits.instrument_types_differ) return unknown;
    return named(TRACKER_FASTTRACKER2, "FastTracker 2 or compatible");
}

} // namespace

Tracker tracker_of(const uint8_t* data, size_t size) {
    Bytes file = {data, size};
    if (size < TITLE_AT || std::memcmp(data, XM_SIGNATURE, TITLE_AT) != 0) return named(TRACKER_UNKNOWN, "Unknown");
    Habits habits = habits_of(file);
    if (habits.openmpt_chunk) {
        // Chunks that hold no version leave it to a field that names one.
        uint32_t version = habits.openmpt_version;
        if (!version && starts_with(field_text(file), "OpenMPT ")) version = field_version(field_text(file));
        Tracker tracker = version || !starts_with(field_text(file), "OpenMPT ")
                              ? openmpt(version)
                              : named(TRACKER_OPENMPT, field_text(file));
        tracker.mix_levels = habits.mix_levels;
        tracker.preamp = habits.preamp;
        tracker.global_volume = habits.global_volume;
        tracker.openmpt_chunks_at = habits.openmpt_at;
        uint32_t played = tracker.version ? tracker.version : field_version_played(field_text(file));
        tracker.compatible_play = played >= BEHAVIOURS_LISTED ? habits.behaviour_flags
                                  : played >= COMPATIBLE_FLAG  ? habits.compatible_flag
                                                               : false;
        return tracker;
    }
    if (field_is(file, FASTTRACKER2_FIELD)) return by_habits(file, habits);
    if (field_is(file, MODPLUG_BETA_FIELD)) return named(TRACKER_MODPLUG_OLD, "ModPlug Tracker 1.0 beta");

    bool blank = true;
    for (size_t i = 0; i < TRACKER_SIZE; i++)
        if (file.u8(TRACKER_AT + i) != 0 && file.u8(TRACKER_AT + i) != ' ') blank = false;
    if (blank) return named(TRACKER_UNKNOWN, "Unknown");
    std::string text = field_text(file);
    if (starts_with(text, "OpenMPT ")) {
        uint32_t version = field_version(text);
        return version ? named(TRACKER_OPENMPT, "OpenMPT " + version_text(version), version)
                       : named(TRACKER_OPENMPT, text);
    }
    TrackerKind kind = TRACKER_OTHER;
    if (starts_with(text, "MilkyTracker")) kind = TRACKER_MILKYTRACKER;
    else if (starts_with(text, "MadTracker 2")) kind = TRACKER_MADTRACKER;
    else if (starts_with(text, "Skale Tracker") || starts_with(text, "Sk@le Tracker")) kind = TRACKER_SKALE;
    else if (starts_with(text, "MOD2XM")) kind = TRACKER_MOD2XM;
    else if (starts_with(text, "ModPlug Tracker")) kind = TRACKER_MODPLUG;
    else if (text.find("onverted") != std::string::npos || text.find("2XM") != std::string::npos)
        kind = TRACKER_CONVERTER;
    return named(kind, text);
}

const char* tracker_kind_name(TrackerKind kind) {
    switch (kind) {
    case TRACKER_UNKNOWN: return "unknown";
    case TRACKER_FASTTRACKER2: return "fasttracker2";
    case TRACKER_MODPLUG_OLD: return "modplug-old";
    case TRACKER_MODPLUG: return "modplug";
    case TRACKER_OPENMPT: return "openmpt";
    case TRACKER_MILKYTRACKER: return "milkytracker";
    case TRACKER_MADTRACKER: return "madtracker";
    case TRACKER_SKALE: return "skale";
    case TRACKER_MOD2XM: return "mod2xm";
    case TRACKER_CONVERTER: return "converter";
    case TRACKER_OTHER: return "other";
    }
    return "unknown";
}
