// check.cpp - what a song asks for that this player reads but does not play.
//
// The player plays a fixed part of the format on purpose: arpeggio, sample
// offset, set volume, speed and tempo, key-off, the volume column's volumes,
// slides, panning and its note without restart (Fx), and the panning
// envelope. This walks the loaded song in
// play order (each pattern once) and its instruments, and names every other
// thing it uses, with how often and where it first occurs, so a musician
// knows why the song sounds as it does here.
//
// In complete mode (the mode asked for with song_set_mode) only what even
// that mode cannot play is named: effect letters the format does not have.
#include <cstdio>

#include "music/music.h"

namespace {

enum { EFFECT_KINDS = 36, VOLUME_KINDS = 16 };

// Effects by number (letters 0-9 and A-Z); null for those played.
const char* const UNKNOWN_EFFECT = "unknown effect";

const char* const effect_names[EFFECT_KINDS] = {
    nullptr,                              // 0 arpeggio
    "portamento up",                      // 1
    "portamento down",                    // 2
    "tone portamento: the sample restarts at the old pitch, nothing slides", // 3
    "vibrato",                            // 4
    "tone portamento with volume slide: the sample restarts at the old pitch, nothing slides", // 5
    "vibrato with volume slide",          // 6
    "tremolo",                            // 7
    "set panning",                        // 8
    nullptr,                              // 9 sample offset
    "volume slide",                       // A
    "position jump",                      // B
    nullptr,                              // C set volume
    "pattern break",                      // D
    "extended command",                   // E
    nullptr,                              // F speed and tempo
    "set global volume",                  // G
    "global volume slide",                // H
    UNKNOWN_EFFECT,                     // I
    UNKNOWN_EFFECT,                     // J
    nullptr,                              // K key-off
    "set envelope position",              // L
    UNKNOWN_EFFECT, UNKNOWN_EFFECT, UNKNOWN_EFFECT, // M N O
    "panning slide",                      // P
    UNKNOWN_EFFECT,                     // Q
    "multi retrig",                       // R
    UNKNOWN_EFFECT,                     // S
    "tremor",                             // T
    UNKNOWN_EFFECT, UNKNOWN_EFFECT, UNKNOWN_EFFECT, // U V W
    "extra fine portamento",              // X
    UNKNOWN_EFFECT, UNKNOWN_EFFECT,   // Y Z
};

// Volume-column commands by their high digit; null for those played.
const char* const volume_names[VOLUME_KINDS] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, // 0x (nothing), 1x to 4x volumes
    nullptr,                                     // 5x (0x50 is volume 64; above it nothing, as in the format)
    nullptr, nullptr, nullptr, nullptr,          // 6x 7x 8x 9x slides
    "set vibrato speed",                         // Ax
    "vibrato",                                   // Bx
    nullptr, nullptr, nullptr,                   // Cx Dx Ex panning
    nullptr, // Fx: a note there changes the pitch without restarting the sample
};

struct Use {
    int32_t count = 0;
    int32_t pattern = 0, row = 0, channel = 0;
};

char letter(int32_t number) { return char(number < 10 ? '0' + number : 'A' + number - 10); }

void note_use(Use* use, int32_t pattern, int32_t row, int32_t channel) {
    if (use->count++ == 0) {
        use->pattern = pattern;
        use->row = row;
        use->channel = channel;
    }
}

void report_use(const char* kind, char code, const char* name, const Use& use, SongCheckReport report, void* user) {
    char line[200];
    std::snprintf(line, sizeof line, "%s %c (%s): %d time%s, first in pattern %d, row %d, channel %d", kind, code,
                  name, use.count, use.count == 1 ? "" : "s", use.pattern, use.row, use.channel + 1);
    report(line, user);
}

} // namespace

int32_t song_check(const Song* song, SongCheckReport report, void* user) {
    if (!song || !report) return 0;
    bool complete = song->play_mode == PLAY_COMPLETE;
    Use effects[EFFECT_KINDS], volumes[VOLUME_KINDS], other_effects;
    bool seen[MAX_PATTERNS] = {};
    for (int32_t order = 0; order < song->song_length; order++) {
        int32_t number = song->order_table[order];
        if (number >= song->pattern_slots || seen[number]) continue;
        seen[number] = true;
        const Pattern& pattern = song->patterns[number];
        if (!pattern.cells) continue;
        for (int32_t row = 0; row < pattern.rows; row++) {
            for (int32_t channel = 0; channel < song->channel_count; channel++) {
                const PatternCell& cell = pattern.cells[row * song->channel_count + channel];
                if (cell.effect < EFFECT_KINDS) {
                    const char* name = effect_names[cell.effect];
                    if (name && (!complete || name == UNKNOWN_EFFECT)) note_use(&effects[cell.effect], number, row, channel);
                } else {
                    note_use(&other_effects, number, row, channel);
                }
                if (volume_names[cell.volume >> 4] && !complete) note_use(&volumes[cell.volume >> 4], number, row, channel);
            }
        }
    }

    int32_t found = 0;
    for (int32_t e = 0; e < EFFECT_KINDS; e++) {
        if (!effects[e].count) continue;
        report_use("effect", letter(e), effect_names[e], effects[e], report, user);
        found++;
    }
    if (other_effects.count) {
        report_use("effect", '?', "numbers beyond Z", other_effects, report, user);
        found++;
    }
    for (int32_t v = 0; v < VOLUME_KINDS; v++) {
        if (!volumes[v].count) continue;
        report_use("volume column", letter(v), volume_names[v], volumes[v], report, user);
        found++;
    }

    // A file cut short plays silence where its data ends, in either mode.
    if (song->bytes_missing > 0) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "sample data ends early: at least %lld bytes are missing (the file is cut short)",
                      static_cast<long long>(song->bytes_missing));
        report(line, user);
        found++;
    }

    // Complete mode plays every instrument's envelopes and vibrato.
    for (int32_t i = 0; i < (complete ? 0 : song->instrument_count); i++) {
        const Instrument& instrument = song->instruments[i];
        char line[200];
        if (instrument.volume_envelope_flags & ENVELOPE_ON) {
            // Without the envelope a key-off silences the note at once, so the
            // fadeout that would follow it is lost too.
            std::snprintf(line, sizeof line, "instrument %d: volume envelope%s", i + 1,
                          instrument.fadeout ? " and fadeout after key-off" : "");
            report(line, user);
            found++;
        }
        if (instrument.vibrato_depth && instrument.vibrato_rate) {
            std::snprintf(line, sizeof line, "instrument %d: auto-vibrato", i + 1);
            report(line, user);
            found++;
        }
    }
    return found;
}
