// playback_profile.h - the record of a playback profile: what differs
// between the ways a song can be played, chosen once when the song starts
// (song_rewind, profile.h). A profile holds the mix law the voice update
// reads, the speed and tempo the song starts at, the tick the song runs, and
// its column of a command table: what it plays of each effect and
// volume-column command, which --check reads to name what it leaves out.
//
// A profile is a record in a file of its own (profile_default.cpp,
// profile_complete.cpp) and a line in the registry (profile.cpp). A tracker
// whose songs play differently is one more profile: its own quirks in its
// own file, the format's command table (xm_commands.cpp) where it plays the
// format's commands; another format is a profile with a table of its own.
#pragma once

#include "music/music.h"

enum { EFFECT_KINDS = 36, VOLUME_KINDS = 16 };

// A command table's columns: one per way of playing the format's commands.
enum { COLUMN_DEFAULT = 0, COLUMN_COMPLETE = 1, COMMAND_COLUMNS = 2 };
enum { LEFT_OUT = 0, PLAYS = 1 };

// One command of a format, and what each column plays of it.
struct CommandRule {
    const char* name; // how --check names it where it is left out
    uint8_t plays[COMMAND_COLUMNS]; // PLAYS or LEFT_OUT
};

struct PlaybackProfile {
    const char* name;
    int32_t mode; // PLAY_DEFAULT or PLAY_COMPLETE: what song_set_mode asks for
    // How the voices sound (voice.h).
    const MixLaw* mix_law;
    // The speed and tempo the song starts at from its header's, with the
    // profile's own playing state cleared.
    void (*start)(Song* song);
    // One tick of the song.
    TickCallback tick;
    // What it plays of the format's commands: its column of the tables.
    const CommandRule* effects;         // EFFECT_KINDS rules
    const CommandRule* volume_commands; // VOLUME_KINDS rules
    int32_t column;
    // Whether it plays the instruments' volume envelopes (and with them the
    // fadeout) and their auto-vibrato.
    bool plays_volume_envelope;
    bool plays_auto_vibrato;
};
