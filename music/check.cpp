// check.cpp - what a song asks for that the profile it plays in reads but
// does not play.
//
// The profile's column of the command table (profile.h) says what it plays
// of every effect and volume-column command, and whether it plays the
// instruments' volume envelopes and auto-vibrato. This walks the loaded song
// in play order (each pattern once) and its instruments, and names every
// other thing it uses, with how often and where it first occurs, so a
// musician knows why the song sounds as it does here. The default profile
// leaves out much of the format, and the channels, instrument numbers and
// samples past its own limits (music.h); complete mode (the mode asked for
// with song_set_mode) only effect letters the format does not have.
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

// "what: n cells, first in ..." for what the default mode leaves out of
// the patterns.
void report_cells(const char* what, const Use& use, SongCheckReport report, void* user) {
    char line[200];
    std::snprintf(line, sizeof line, "%s: %d cell%s, first in pattern %d, row %d, channel %d", what, use.count,
                  use.count == 1 ? "" : "s", use.pattern, use.row, use.channel + 1);
    report(line, user);
}

bool cell_is_empty(const PatternCell& cell) {
    return !cell.note && !cell.instrument && !cell.volume && !cell.effect && !cell.param;
}

} // namespace

int32_t song_check(const Song* song, SongCheckReport report, void* user) {
    if (!song || !report) return 0;
    const PlaybackProfile* profile = profile_for_song(song, song->play_mode);
    const CommandRule* effect_rules = profile->effects;
    const CommandRule* volume_rules = profile->volume_commands;
    const int32_t column = profile->column;
    // The default mode's own limits: channels, instrument numbers, samples.
    const bool limited = profile->mode == PLAY_DEFAULT;
    Use effects[EFFECT_KINDS], volumes[VOLUME_KINDS], other_effects, far_channels, far_instruments;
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
                if (limited && channel >= DEFAULT_MODE_CHANNELS) {
                    if (!cell_is_empty(cell)) note_use(&far_channels, number, row, channel);
                    continue;
                }
                if (limited && cell.instrument > DEFAULT_MODE_INSTRUMENTS) note_use(&far_instruments, number, row, channel);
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

    if (far_channels.count) {
        char what[100];
        std::snprintf(what, sizeof what, "channels %d to %d (the default mode plays %d)", DEFAULT_MODE_CHANNELS + 1,
                      song->channel_count, DEFAULT_MODE_CHANNELS);
        report_cells(what, far_channels, report, user);
        found++;
    }
    if (far_instruments.count) {
        char what[100];
        std::snprintf(what, sizeof what, "instrument numbers above %d (the default mode plays %d)",
                      DEFAULT_MODE_INSTRUMENTS, DEFAULT_MODE_INSTRUMENTS);
        report_cells(what, far_instruments, report, user);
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
        // Samples past the default mode's that the note map selects.
        int32_t far_samples = 0;
        for (uint8_t slot : instrument.keymap)
            if (slot >= DEFAULT_MODE_SAMPLES && slot < instrument.sample_count) far_samples++;
        if (limited && far_samples) {
            std::snprintf(line, sizeof line, "instrument %d: samples %d to %d, for %d note%s (the default mode plays %d)",
                          i + 1, DEFAULT_MODE_SAMPLES + 1, instrument.sample_count, far_samples,
                          far_samples == 1 ? "" : "s", DEFAULT_MODE_SAMPLES);
            report(line, user);
            found++;
        }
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
