// complete.h - complete mode: what it keeps per channel and per song beside
// the shared records, its tick, the channels' effects, where the song goes,
// and the volume envelope with the auto-vibrato.
#pragma once

#include "music/channel.h"

// What complete mode keeps per channel beside ChannelState: the effects'
// memories, the vibrato, the pattern loop and the volume envelope walk.
struct CompleteChannel {
    uint8_t volume_slide;    // A, 5 and 6 share it
    uint8_t porta_up;        // 1
    uint8_t porta_down;      // 2
    uint8_t tone_porta;      // 3, 5 and the volume column's Fx
    uint8_t fine_porta_up;   // E1
    uint8_t fine_porta_down; // E2
    uint8_t fine_volume_up;  // EA
    uint8_t fine_volume_down; // EB
    uint8_t extra_fine_up;   // X1
    uint8_t extra_fine_down; // X2
    uint8_t panning_slide;   // P
    uint8_t global_slide;    // H
    uint8_t vibrato_speed;   // 4 and 6 (high nibble), volume column Ax
    uint8_t vibrato_depth;   // 4 and 6 (low nibble), volume column Bx
    uint8_t vibrato_position;
    uint8_t vibrato_waveform; // E4: bits 0-1 the wave, bit 2 no restart on a new note
    uint8_t tremolo_speed, tremolo_depth, tremolo_position; // 7
    uint8_t tremolo_waveform; // E7, as E4
    bool glissando;          // E3: tone portamento plays whole semitones
    int32_t finetune;        // the playing note's finetune (the sample's, or E5's)
    uint8_t auto_vibrato_position; // the instrument's vibrato: where on its wave
    int32_t auto_vibrato_amount;   // its depth now, depth x 256 at full
    int32_t auto_vibrato_sweep;    // what the sweep adds to the amount each tick
    int32_t tremolo_delta; // the tremolo's change of the volume played this tick
    uint8_t tremor;        // T: on ticks - 1 (high nibble), off ticks - 1 (low)
    uint8_t tremor_position; // ticks left of the tremor's phase, bit 7 set while on
    bool tremor_mute;      // the tremor silenced the channel (until its volume is set)
    uint8_t multi_retrigger; // R: volume change (high nibble), interval (low)
    uint8_t retrigger_count; // R's ticks counted since its last retrigger (or an instrument on its row)
    // The sample of the last note struck and its instrument (null before
    // one): an instrument number without a note changes neither.
    Sample* played_sample;
    const Instrument* played_instrument;
    int32_t loop_row;        // E60
    int32_t loop_count;      // E6x passes left
    int32_t vol_tick, vol_point, vol_accumulator, vol_value, vol_slope;
    uint8_t vol_done;
};

// The song's position state complete mode adds: the pending jump, break
// and loop of the row, the pattern delay, and which rows have played since
// the last loop (so a jump back counts as the song looping); and the global
// volume's move on the tick.
struct CompleteSong {
    int32_t jump_order; // -1: no B on the row
    int32_t next_row;   // the row the last B, D or E6x of the row names
    bool leave_pattern; // a B or D on the row: the song goes to another order
    bool loop_back;     // an E6x on the row jumps back within the pattern
    int32_t delay_rows; // EE: repeats of the row still to play
    bool delay_set;     // an EE already counted on this row
    // The global volume the voices last played, and whether this tick's
    // differs from it.
    int32_t heard_global_volume;
    bool global_volume_moved;
    uint32_t visited[MAX_ORDERS * MAX_ROWS / 32];
};

extern CompleteChannel complete_channels[MAX_CHANNELS];
extern CompleteSong complete_song;

// complete.cpp: the mode's state cleared for the song's start, and one
// tick of a song playing in complete mode.
void complete_reset(const Song* song);
void complete_tick(Song* song);

// complete_effects.cpp: one channel's tick (its cell on a row's first tick,
// the effects, the envelopes, the voice update). Without slides, a tick
// runs none of the effects of the later ticks (a repeated row's tick 0,
// where the profile says so).
void complete_channel_tick(Song* song, int32_t c, const PatternCell* cell, bool row_start, bool slides = true);
// A channel's G or H on this tick (tick 0 of a row's first pass when
// row_start), run for every channel before their ticks.
void global_volume_effect(Song* song, CompleteChannel* cc, const PatternCell* cell, bool row_start);

// complete_position.cpp: where the song goes. The effects ask for a jump
// (B), a break (D), a loop (E6x) and a delay (EEx); the tick moves on.
void position_reset();
void position_jump(int32_t order);
void pattern_break(int32_t row);
void pattern_loop(const Song* song, CompleteChannel* cc, int32_t count);
void pattern_delay(int32_t rows);
// On a row's tick 0: true (and one repeat fewer) while a pattern delay
// plays the row again.
bool repeat_delayed_row();
// Moves to the pending position, counting a return to a played row as the
// song looping.
void enter_row(Song* song);
// Works out the position after the row and clears the row's requests.
void next_position(Song* song);

// complete_envelopes.cpp: the volume envelope, the fadeout and the
// instrument's vibrato.
bool has_volume_envelope(const Instrument* instrument);
void restart_volume_envelope(CompleteChannel* cc);
void start_auto_vibrato(CompleteChannel* cc, const Instrument* instrument);
void set_envelope_position(ChannelState* ch, CompleteChannel* cc, const Instrument* instrument, int32_t position);
void step_envelopes(ChannelState* ch, CompleteChannel* cc, const Instrument* instrument);
void auto_vibrato(const Song* song, ChannelState* ch, CompleteChannel* cc, const Instrument* instrument);
