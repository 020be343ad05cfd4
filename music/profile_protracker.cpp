// profile_protracker.cpp - the ProTracker profile: how a MOD song plays,
// as ProTracker 2.3 and 3.x play it (and openmpt123 plays a MOD): the
// Amiga's mix (the PAL clock, linear stereo, the channels' fixed sides),
// the song's start, the format's command table, ProTracker's quirks where
// complete mode's channel tick asks for them, and its own functions for the
// effects it plays otherwise than the XM format's tracker. Everything else
// of a MOD plays by complete mode's rules, which grew out of ProTracker's.
//
// It relies on complete mode (complete.h, complete_effects.h) for the tick
// and the effects it does not change, and on the MOD loader for the
// format's period table and the samples as loaded (mod_loader.h).

#include "music/profile_protracker.h"
#include "music/cell.h"
#include "music/complete_effects.h"
#include "music/mod_loader.h"
#include "music/mixer.h"
#include "music/voice.h"

// openmpt123 plays a MOD at the PAL Amiga's clock, 3546895 Hz per period
// unit (the song model's periods are four times the Amiga's), each side's
// gain linear in its share of the panning (rounded down), at half the
// sample's level whatever the channel count, and the channels at a quarter
// and three quarters: left, right, right, left, and so on for every four.
// A slide moves a voice over the tick, anything else over 0.363 ms rising
// and 0.952 ms falling (and ProTracker's volume slides count as sets: its
// quirks below).
static const int32_t HALF_LEVEL = 32768;
static const int32_t RAMP_RISE = 363;
static const int32_t RAMP_FALL = 952;
static const MixLaw PROTRACKER_MIX_LAW = {PANNING_LINEAR, true,  3546895 * 4, false, HALF_LEVEL,
                                          nullptr,        false, RAMP_RISE,   RAMP_FALL};
static const int32_t LEFT_SIDE = 64;
static const int32_t RIGHT_SIDE = 192;

// ---------------------------------------------------------------------------
// The command table: ProTracker plays every command of its format. A MOD
// always plays this profile (COLUMN_COMPLETE); the default column says what
// the intro's own subset would make of the same commands.

static const char NOT_A_MOD_COMMAND[] = "no MOD command";

const CommandRule MOD_EFFECTS[EFFECT_KINDS] = {
    //  name                                            default   ProTracker
    {"arpeggio",                                        {PLAYS,    PLAYS}},    // 0
    {"portamento up",                                   {LEFT_OUT, PLAYS}},    // 1
    {"portamento down",                                 {LEFT_OUT, PLAYS}},    // 2
    {"tone portamento",                                 {LEFT_OUT, PLAYS}},    // 3
    {"vibrato",                                         {LEFT_OUT, PLAYS}},    // 4
    {"tone portamento with volume slide",               {LEFT_OUT, PLAYS}},    // 5
    {"vibrato with volume slide",                       {LEFT_OUT, PLAYS}},    // 6
    {"tremolo",                                         {LEFT_OUT, PLAYS}},    // 7
    {"set panning",                                     {LEFT_OUT, PLAYS}},    // 8
    {"sample offset",                                   {PLAYS,    PLAYS}},    // 9
    {"volume slide",                                    {LEFT_OUT, PLAYS}},    // A
    {"position jump",                                   {LEFT_OUT, PLAYS}},    // B
    {"set volume",                                      {PLAYS,    PLAYS}},    // C
    {"pattern break",                                   {LEFT_OUT, PLAYS}},    // D
    {"extended command",                                {LEFT_OUT, PLAYS}},    // E
    {"speed and tempo",                                 {PLAYS,    PLAYS}},    // F
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // G H
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // I J
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // K L
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // M N
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // O P
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // Q R
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // S T
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // U V
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // W X
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, // Y Z
};

// A MOD's cells have no volume column: the loader leaves it 0.
const CommandRule MOD_VOLUME_COMMANDS[VOLUME_KINDS] = {
    {"nothing", {PLAYS, PLAYS}},
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}},
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}},
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}},
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}},
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}},
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}},
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}}, {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}},
    {NOT_A_MOD_COMMAND, {LEFT_OUT, LEFT_OUT}},
};

// ---------------------------------------------------------------------------
// ProTracker's periods

// ProTracker's table holds C-1 to B-3 (the song model's notes 36 to 71).
// Finetune 0 plays the table itself. Every other finetune has its own
// lowest octave (below, rows of finetunes 1 to 7, then -8 to -1), and its
// two octaves above are those periods halved and quartered, the fraction
// kept in the channel's quarter periods, never above B-3's 113 (as
// openmpt123 plays them: measured by rendering every finetune's notes).
// Notes beyond the table double or halve an octave's periods, the fraction
// dropped.
static const int32_t TABLE_FIRST_NOTE = 36;
static const int16_t FINETUNED_LOWEST_OCTAVE[16][12] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450},
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447},
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444},
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441},
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437},
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434},
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431},
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480},
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477},
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474},
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470},
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467},
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463},
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460},
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457},
};
static const int32_t HIGHEST_TABLE_QUARTERS = 113 * 4;

int32_t protracker_period(int32_t real_note, int32_t finetune) {
    int32_t octave_shift = 0;
    int32_t index = real_note - TABLE_FIRST_NOTE;
    while (index < 0) {
        index += 12;
        octave_shift--;
    }
    while (index >= 36) {
        index -= 12;
        octave_shift++;
    }
    // The finetune in sixteenths of a semitone's step: -8 to 7, as a nibble.
    int32_t row = (finetune >> 4) & 15;
    int32_t quarters;
    if (row == 0) quarters = PROTRACKER_PERIODS[index] * 4;
    else {
        quarters = (FINETUNED_LOWEST_OCTAVE[row][index % 12] * 4) >> (index / 12);
        if (quarters < HIGHEST_TABLE_QUARTERS) quarters = HIGHEST_TABLE_QUARTERS;
    }
    if (octave_shift == 0) return quarters;
    int32_t period = quarters / 4;
    period = octave_shift < 0 ? period << -octave_shift : period >> octave_shift;
    return (period < 1 ? 1 : period) * 4;
}

// ---------------------------------------------------------------------------
// The invert loop (EFx) of each channel: its speed, the count towards the
// next inversion, the frame last inverted and the sample it inverts; and a
// tempo set by Fxx waiting for the next tick.

struct InvertLoop {
    uint8_t speed;
    int32_t count;
    uint32_t position;
    const Sample* sample;
};

static InvertLoop invert_loops[MAX_CHANNELS];
static bool samples_inverted = false;
static int32_t next_tick_tempo = 0; // 0: none

// EFx's speeds: what each tick adds to the count; at 128 one frame of the
// playing sample's loop is inverted (the 8-bit value v becomes -1 - v), the
// frame after the last one, round the loop. The samples themselves change,
// for every channel that plays them, until the song starts again.
static const uint8_t INVERT_LOOP_SPEEDS[16] = {0, 5, 6, 7, 8, 10, 11, 13, 16, 19, 22, 26, 32, 43, 64, 128};

static void invert_loop_tick(int32_t channel, Sample* sample) {
    InvertLoop& loop = invert_loops[channel];
    if (!loop.speed || !sample->data || sample->loop_mode == LOOP_NONE) return;
    if (loop.sample != sample) {
        loop.sample = sample;
        loop.position = sample->loop_start;
    }
    loop.count += INVERT_LOOP_SPEEDS[loop.speed];
    if (loop.count < 128) return;
    loop.count = 0;
    uint32_t loop_end = sample->loop_start + sample->loop_length;
    if (++loop.position >= loop_end) loop.position = sample->loop_start;
    // The frames are the 8-bit values times 256.
    int16_t* frame = &sample->data[loop.position];
    *frame = static_cast<int16_t>(-256 - *frame);
    if (loop.position == sample->loop_start) sample->data[loop_end] = *frame;
    samples_inverted = true;
}

static bool is_invert_loop(const PatternCell* cell) { return cell->effect == EFFECT_EXTENDED && (cell->param >> 4) == 0xF; }

// After a channel's effects: a sample number starts the invert loop from
// the loop's start again, EFx moves it on once at once, and every later
// tick moves it on.
static void protracker_channel_effects_done(Song* song, int32_t channel, const PatternCell* cell, Sample* sample,
                                            bool row_start) {
    (void)song;
    if (row_start && cell->instrument) invert_loops[channel].sample = nullptr;
    if (!row_start || is_invert_loop(cell)) invert_loop_tick(channel, sample);
}

// ---------------------------------------------------------------------------
// ProTracker's own effects, where it plays an effect otherwise than the XM
// format's tracker (the others are complete mode's).

// F00 changes nothing (the song plays on); a new tempo starts with the
// next tick, this one keeping the old, unless another tracker saved the
// file: then it starts with this tick.
static void speed_tempo_row(const EffectCall& e) {
    if (e.p >= LOWEST_TEMPO && !(e.song->flags & MOD_SAVED_ELSEWHERE)) next_tick_tempo = e.p;
    else if (e.p) set_speed_or_tempo(e.song, e.p);
}

// 9xx past the end of a looped sample starts the note at its loop; past a
// one-shot's end the note is silent (the voice update's own rule).
static void sample_offset_row(const EffectCall& e) {
    if (e.p) e.ch->offset_memory = e.p;
    if (!(e.ch->update_flags & UPDATE_TRIGGER)) return;
    uint32_t offset = static_cast<uint32_t>(e.ch->offset_memory) * 256;
    if (offset >= e.sample->length && e.sample->loop_mode != LOOP_NONE) {
        e.ch->mix_channel->start_offset = static_cast<int32_t>(e.sample->loop_start);
    } else {
        e.ch->update_flags |= UPDATE_OFFSET;
    }
}

// E8x pans the channel in sixteen steps, 0 the left side, F the right.
static void panning_row(const EffectCall& e) { set_panning(e.ch, e.y * 17); }

// EFx sets the channel's invert loop going (EF0 stops it); it moves on
// after the channel's effects (protracker_channel_effects_done).
static void invert_loop_row(const EffectCall& e) {
    invert_loops[e.ch - channel_states].speed = static_cast<uint8_t>(e.y);
}

// ProTracker keeps no memory for 1xx, 2xx, Axy, 5xy, 6xy, E1x, E2x, EAx
// and EBx: a parameter of 0 moves nothing.
static void portamento_up_row(const EffectCall& e) { e.cc->porta_up = e.p; }
static void portamento_down_row(const EffectCall& e) { e.cc->porta_down = e.p; }
static void volume_slide_row(const EffectCall& e) { e.cc->volume_slide = e.p; }
static void fine_portamento_up_row(const EffectCall& e) { slide_period(e.song, e.ch, -e.y * 4); }
static void fine_portamento_down_row(const EffectCall& e) { slide_period(e.song, e.ch, e.y * 4); }
static void fine_volume_up_row(const EffectCall& e) { slide_volume(e.song, e.ch, e.ch->volume + e.y); }
static void fine_volume_down_row(const EffectCall& e) { slide_volume(e.song, e.ch, e.ch->volume - e.y); }

static constexpr EffectTable make_effects() {
    EffectTable t = {};
    t.rule[EFFECT_ARPEGGIO].tick = arpeggio_counted_up_tick; // the row's ticks counted up from 0
    t.rule[EFFECT_PORTAMENTO_UP].row = portamento_up_row;
    t.rule[EFFECT_PORTAMENTO_DOWN].row = portamento_down_row;
    t.rule[EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE].row = volume_slide_row;
    t.rule[EFFECT_VIBRATO_VOLUME_SLIDE].row = volume_slide_row;
    t.rule[EFFECT_VOLUME_SLIDE].row = volume_slide_row;
    t.rule[EFFECT_SPEED_TEMPO].row = speed_tempo_row;
    t.rule[EFFECT_SAMPLE_OFFSET].row = sample_offset_row;
    return t;
}

static constexpr EffectTable make_extended() {
    EffectTable t = {};
    t.rule[EXTENDED_FINE_PORTAMENTO_UP].row = fine_portamento_up_row;
    t.rule[EXTENDED_FINE_PORTAMENTO_DOWN].row = fine_portamento_down_row;
    t.rule[EXTENDED_FINE_VOLUME_UP].row = fine_volume_up_row;
    t.rule[EXTENDED_FINE_VOLUME_DOWN].row = fine_volume_down_row;
    t.rule[0x8].row = panning_row;
    t.rule[0xF].row = invert_loop_row;
    return t;
}

static constexpr EffectTable EFFECTS = make_effects();
static constexpr EffectTable EXTENDED = make_extended();

// ---------------------------------------------------------------------------
// The start and the tick

// A MOD starts at the header's speed and tempo (the loader's 6 and 125),
// its channels on their sides, its invert loops stopped and its samples as
// loaded.
static void protracker_start(Song* song) {
    complete_reset(song);
    song_set_bpm(song, song->default_bpm);
    for (int32_t c = 0; c < song->channel_count && c < MAX_CHANNELS; c++) {
        channel_states[c].panning = (c & 3) == 1 || (c & 3) == 2 ? RIGHT_SIDE : LEFT_SIDE;
        channel_states[c].update_flags |= UPDATE_PANNING;
    }
    for (InvertLoop& loop : invert_loops) loop = InvertLoop{};
    next_tick_tempo = 0;
    if (samples_inverted) mod_restore_samples(song);
    samples_inverted = false;
}

// Complete mode's tick, a tempo set on the tick before starting with it.
static void protracker_tick(Song* song) {
    if (next_tick_tempo) song_set_bpm(song, next_tick_tempo);
    next_tick_tempo = 0;
    complete_tick(song);
}

const PlaybackProfile PROTRACKER_PROFILE = {
    "protracker",
    PLAY_COMPLETE,
    &PROTRACKER_MIX_LAW,
    protracker_start,
    protracker_tick,
    MOD_EFFECTS,
    MOD_VOLUME_COMMANDS,
    COLUMN_COMPLETE,
    true, // a MOD's instruments have no envelopes: nothing to leave out
    true,
    {
        .sample_number_swaps = true,
        .instrument_keeps_panning = true,
        .signed_set_finetune = true,
        .delayed_row_without_slides = true,
        .waves_wait_for_second_tick = true,
        .portamento_starts_idle_channel = true,
        .exact_finetune = false, // the finetune in 16 steps a semitone
        .volume_slides_ramp_fast = true,
    },
    &EFFECTS,
    &EXTENDED,
    protracker_period,
    protracker_channel_effects_done,
};
