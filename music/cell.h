// cell.h - what every profile reads alike from a pattern cell and works
// out alike for a pitch: the effect and volume-column numbers, notes and
// periods, speed and tempo, an instrument's start, and the channel's sample.
#pragma once

#include "music/channel.h"

// The lowest tempo the song's own tempo command sets (smaller values set the
// speed); a tempo below 1 becomes it.
static const int32_t LOWEST_TEMPO = 32;

// Linear frequencies: the period of note 0, and how much less each semitone up is.
static const int32_t LINEAR_TOP_PERIOD = 7680;
static const int32_t PERIOD_PER_SEMITONE = 64;


// The effect column's numbers, as the format stores them (letters from G on
// are 16 and up).
enum {
    EFFECT_ARPEGGIO = 0x0,
    EFFECT_PORTAMENTO_UP = 0x1,
    EFFECT_PORTAMENTO_DOWN = 0x2,
    EFFECT_TONE_PORTAMENTO = 0x3,
    EFFECT_VIBRATO = 0x4,
    EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE = 0x5,
    EFFECT_VIBRATO_VOLUME_SLIDE = 0x6,
    EFFECT_TREMOLO = 0x7,
    EFFECT_SET_PANNING = 0x8,
    EFFECT_SAMPLE_OFFSET = 0x9,
    EFFECT_VOLUME_SLIDE = 0xA,
    EFFECT_POSITION_JUMP = 0xB,
    EFFECT_SET_VOLUME = 0xC,
    EFFECT_PATTERN_BREAK = 0xD,
    EFFECT_EXTENDED = 0xE,
    EFFECT_SPEED_TEMPO = 0xF,
    EFFECT_GLOBAL_VOLUME = 16,       // G
    EFFECT_GLOBAL_VOLUME_SLIDE = 17, // H
    EFFECT_KEY_OFF = 20,             // K
    EFFECT_ENVELOPE_POSITION = 21,   // L
    EFFECT_PANNING_SLIDE = 25,       // P
    EFFECT_MULTI_RETRIGGER = 27,     // R
    EFFECT_TREMOR = 29,              // T
    EFFECT_EXTRA_FINE_PORTAMENTO = 33, // X
};

// The extended effects: E's high nibble.
enum {
    EXTENDED_FINE_PORTAMENTO_UP = 0x1,
    EXTENDED_FINE_PORTAMENTO_DOWN = 0x2,
    EXTENDED_GLISSANDO = 0x3,
    EXTENDED_VIBRATO_WAVEFORM = 0x4,
    EXTENDED_SET_FINETUNE = 0x5,
    EXTENDED_PATTERN_LOOP = 0x6,
    EXTENDED_TREMOLO_WAVEFORM = 0x7,
    EXTENDED_RETRIGGER = 0x9,
    EXTENDED_FINE_VOLUME_UP = 0xA,
    EXTENDED_FINE_VOLUME_DOWN = 0xB,
    EXTENDED_NOTE_CUT = 0xC,
    EXTENDED_NOTE_DELAY = 0xD,
    EXTENDED_PATTERN_DELAY = 0xE,
};

// The volume column's commands, and the column decoded into one with its
// value (the volume for VOLUME_SET, the low nibble for the others).
enum {
    VOLUME_NONE,
    VOLUME_SET,             // 0x10-0x50
    VOLUME_SLIDE_DOWN,      // 6x
    VOLUME_SLIDE_UP,        // 7x
    VOLUME_FINE_DOWN,       // 8x
    VOLUME_FINE_UP,         // 9x
    VOLUME_VIBRATO_SPEED,   // Ax
    VOLUME_VIBRATO,         // Bx
    VOLUME_SET_PANNING,     // Cx
    VOLUME_PANNING_LEFT,    // Dx
    VOLUME_PANNING_RIGHT,   // Ex
    VOLUME_TONE_PORTAMENTO, // Fx
};

struct VolumeColumn {
    uint8_t command;
    uint8_t value;
};


// Notes 1 to 96 start a note; 0 is none, 97 the key-off, the rest nothing.
bool is_note(uint8_t note);
// Tone portamento in the effect column (3 or 5): a note only sets the target.
bool is_tone_portamento(uint8_t effect);
bool linear_frequencies(const Song* song);
// A note's period (the note with the sample's relative note added) in the
// song's table: linear, or Amiga periods scaled by four.
int32_t note_period(const Song* song, int32_t real_note, int32_t finetune);
// Songs without linear frequencies: a note's period, and the period offset
// that raises a period by some semitones.
int32_t amiga_period(int32_t real_note, int32_t finetune);
int32_t amiga_offset(int32_t period, int32_t semitones);
// A period change of delta units as an offset: in the linear table a larger
// offset raises the pitch, for Amiga periods it lowers it.
int32_t period_shift(const Song* song, int32_t delta);
VolumeColumn volume_column(uint8_t volume);
// F's parameter: the speed below the lowest tempo, the tempo from it on.
void set_speed_or_tempo(Song* song, uint8_t param);
// Sets the tempo and with it the frames a tick lasts at the output's rate.
void song_set_bpm(Song* song, int32_t bpm);
// The channel's instrument and the sample its note selects (the silent ones
// for an instrument or note out of range).
void resolve_channel(const Song* song, const ChannelState* channel, const Instrument** instrument, Sample** sample);
// The cells of the row being played.
const PatternCell* current_row(const Song* song);
// An instrument in the cell: volume and panning from the sample, the key
// held, no fadeout, the panning envelope from its start.
void start_instrument(ChannelState* channel, const Sample* sample);
// The key held again, the fadeout full and the panning envelope from its
// start (a new instrument, or a delayed note starting its envelopes over).
void hold_key_again(ChannelState* channel);
