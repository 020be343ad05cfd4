// check.cpp - what a song asks for that the profile it plays in reads but
// does not play.
//
// The profile's column of the command table (profile.h) says what it plays
// of every effect and volume-column command, and whether it plays the
// instruments' volume envelopes and auto-vibrato. This walks the loaded song
// in play order (each pattern once) and its instruments, and names every
// other thing it uses, with how often and where it first occurs, so a
// musician knows why the song sounds as it does here. The default profile
// leaves out much of the format; complete mode (the mode asked for with
// song_set_mode) only effect letters the format does not have.
#include <cstdio>

#include "music/profile.h"

namespace {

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
    const PlaybackProfile* profile = profile_for_song(song, song->play_mode);
    const CommandRule* effect_rules = profile->effects;
    const CommandRule* volume_rules = profile->volume_commands;
    const int32_t column = profile->column;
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
                    if (effect_rules[cell.effect].plays[column] == LEFT_OUT) note_use(&effects[cell.effect], number, row, channel);
                } else {
                    note_use(&other_effects, number, row, channel);
                }
                if (volume_rules[cell.volume >> 4].plays[column] == LEFT_OUT) note_use(&volumes[cell.volume >> 4], number, row, channel);
            }
        }
    }

    int32_t found = 0;
    for (int32_t e = 0; e < EFFECT_KINDS; e++) {
        if (!effects[e].count) continue;
        report_use("effect", letter(e), effect_rules[e].name, effects[e], report, user);
        found++;
    }
    if (other_effects.count) {
        report_use("effect", '?', "numbers beyond Z", other_effects, report, user);
        found++;
    }
    for (int32_t v = 0; v < VOLUME_KINDS; v++) {
        if (!volumes[v].count) continue;
        report_use("volume column", letter(v), volume_rules[v].name, volumes[v], report, user);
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

    for (int32_t i = 0; i < song->instrument_count; i++) {
        const Instrument& instrument = song->instruments[i];
        char line[200];
        if (!profile->plays_volume_envelope && (instrument.volume_envelope_flags & ENVELOPE_ON)) {
            // Without the envelope a key-off silences the note at once, so the
            // fadeout that would follow it is lost too.
            std::snprintf(line, sizeof line, "instrument %d: volume envelope%s", i + 1,
                          instrument.fadeout ? " and fadeout after key-off" : "");
            report(line, user);
            found++;
        }
        if (!profile->plays_auto_vibrato && instrument.vibrato_depth && instrument.vibrato_rate) {
            std::snprintf(line, sizeof line, "instrument %d: auto-vibrato", i + 1);
            report(line, user);
            found++;
        }
    }
    return found;
}
