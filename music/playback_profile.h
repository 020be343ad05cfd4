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
// format's commands; another format is a profile with a table of its own
// (profile_protracker.cpp: a MOD song's). Complete mode's channel tick asks
// the profile for its quirks and its own effect functions, never the song's
// format.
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

// Where a profile that plays complete mode's effects plays them otherwise
// than the XM format's tracker (all false: as that tracker does).
struct ProfileQuirks {
    // A sample number without a note swaps the playing sample for the one
    // named, at the position reached.
    bool sample_number_swaps = false;
    // An instrument brings no panning of its own: the channel keeps its side.
    bool instrument_keeps_panning = false;
    // E5x's x is a signed nibble (8 to F are -8 to -1), not x - 8.
    bool signed_set_finetune = false;
    // A row repeated by a pattern delay runs no slides on its tick 0.
    bool delayed_row_without_slides = false;
    // The vibrato and the tremolo move from a row's second tick only; on its
    // first the note plays at its own pitch and volume.
    bool waves_wait_for_second_tick = false;
    // A tone portamento's note on a channel that plays no note yet starts as
    // a plain note.
    bool portamento_starts_idle_channel = false;
    // A sample's finetune plays as stored, in 128ths of a semitone, not
    // rounded down to the 16 steps a semitone of the format's tables.
    bool exact_finetune = false;
    // Waveform 3 of the vibrato and the tremolo (E43, E73) plays the
    // tracker's random wave, not the square.
    bool random_wave = false;
    // The tremolo's ramp (E71) goes down by the tremolo's own position: the
    // volume falls through the cycle (FastTracker 2's ramp turns over by the
    // vibrato's position).
    bool tremolo_ramp_falls = false;
    // The volume column's vibrato speed (Ax) runs the vibrato too, at the
    // depth it last had (in FastTracker 2 it only sets the speed).
    bool vibrato_speed_vibrates = false;
    // A tremolo on a channel whose volume is 0 stays silent (in FastTracker
    // 2 its upper half-wave sounds above the 0).
    bool tremolo_silent_at_zero = false;
    // A volume slide's step (A, 5, 6, EA, EB and the volume column's) moves
    // the voice over the short ramps, as a set volume does, not over the
    // tick (where the mix law times its ramps).
    bool volume_slides_ramp_fast = false;
};

struct EffectTable; // complete_effects.h
struct PatternCell;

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
    // Complete mode's channel tick: the profile's quirks, its own functions
    // for some effects (a non-null one stands in for complete mode's; null
    // tables: none), its period table for a note without linear frequencies
    // (null: the format's tracker's), and its own work on a channel after
    // the row's effects (on the row's first tick) or a later tick's (null:
    // none).
    ProfileQuirks quirks;
    const EffectTable* own_effects;
    const EffectTable* own_extended;
    int32_t (*note_period)(int32_t real_note, int32_t finetune);
    void (*channel_effects_done)(Song* song, int32_t channel, const PatternCell* cell, Sample* sample,
                                 bool row_start);
};
