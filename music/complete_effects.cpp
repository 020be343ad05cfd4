// complete_effects.cpp - complete mode: rows, ticks, the effect column, the
// volume column, the volume envelope and the instruments' auto-vibrato,
// played the way the tracker that defined the XM format plays them.
//
// It drives the same channel records (ChannelState), the same voice update
// and the same envelope walk as the default sequencer; what only complete
// mode needs (the effects' memories, the vibrato, the pattern loop, the
// volume envelope walk, the pending jump and break) lives in
// complete_channels and complete_song. Periods are the linear table's
// (64 units a semitone) or, for other songs, Amiga periods scaled by four;
// slides move them by four units per parameter step in both.
#include <cmath>
#include <cstring>

#include "music/internal.h"

CompleteChannel complete_channels[MAX_CHANNELS];
CompleteSong complete_song;

enum {
    FX_ARPEGGIO = 0x0,
    FX_PORTA_UP = 0x1,
    FX_PORTA_DOWN = 0x2,
    FX_TONE_PORTA = 0x3,
    FX_VIBRATO = 0x4,
    FX_TONE_PORTA_VOLUME_SLIDE = 0x5,
    FX_VIBRATO_VOLUME_SLIDE = 0x6,
    FX_TREMOLO = 0x7,
    FX_SET_PANNING = 0x8,
    FX_SAMPLE_OFFSET = 0x9,
    FX_VOLUME_SLIDE = 0xA,
    FX_POSITION_JUMP = 0xB,
    FX_SET_VOLUME = 0xC,
    FX_PATTERN_BREAK = 0xD,
    FX_EXTENDED = 0xE,
    FX_SPEED_TEMPO = 0xF,
    FX_GLOBAL_VOLUME = 16,        // G
    FX_GLOBAL_VOLUME_SLIDE = 17,  // H
    FX_KEY_OFF = 20,              // K
    FX_ENVELOPE_POSITION = 21,    // L
    FX_PANNING_SLIDE = 25,        // P
    FX_MULTI_RETRIGGER = 27,      // R
    FX_TREMOR = 29,               // T
    FX_EXTRA_FINE_PORTA = 33,     // X
};

enum {
    EX_FINE_PORTA_UP = 0x1,
    EX_FINE_PORTA_DOWN = 0x2,
    EX_GLISSANDO = 0x3,
    EX_VIBRATO_WAVEFORM = 0x4,
    EX_SET_FINETUNE = 0x5,
    EX_PATTERN_LOOP = 0x6,
    EX_TREMOLO_WAVEFORM = 0x7,
    EX_RETRIGGER = 0x9,
    EX_FINE_VOLUME_UP = 0xA,
    EX_FINE_VOLUME_DOWN = 0xB,
    EX_NOTE_CUT = 0xC,
    EX_NOTE_DELAY = 0xD,
    EX_PATTERN_DELAY = 0xE,
};

static const int32_t LOWEST_PERIOD = 1;
static const int32_t HIGHEST_PERIOD = 32000;
static const int32_t MAX_VOLUME = 64;

// A quarter sine in 32 steps, 0..255: the vibrato's sine wave.
static const uint8_t VIBRATO_SINE[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                         224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                         212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// A quarter sine of 64 positions, 0..64: the instrument vibrato's sine wave
// (256 positions a cycle), round(64 x sin(2 pi i / 256)).
static const uint8_t QUARTER_SINE[65] = {0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 16, 17, 19, 20, 22, 23, 24,
                                         26, 27, 29, 30, 32, 33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45,
                                         46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 56, 57, 58, 59, 59,
                                         60, 60, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64, 64};

void song_set_mode(Song* song, int32_t mode) {
    if (song) song->play_mode = mode == PLAY_COMPLETE ? PLAY_COMPLETE : PLAY_DEFAULT;
}

void complete_reset(const Song* song) {
    (void)song;
    memset(complete_channels, 0, sizeof(complete_channels));
    memset(&complete_song, 0, sizeof(complete_song));
    complete_song.jump_order = -1;
    complete_song.break_row = -1;
    complete_song.loop_jump_row = -1;
}

static bool is_note(uint8_t note) { return note >= 1 && note <= 96; }

static bool linear(const Song* song) { return (song->flags & SONG_LINEAR_FREQUENCIES) != 0; }

static Envelope volume_envelope_of(const Instrument* instrument) {
    return Envelope{instrument->volume_envelope, instrument->volume_point_count,
                    instrument->volume_envelope_flags, instrument->volume_sustain,
                    instrument->volume_loop_start, instrument->volume_loop_end};
}

static EnvelopeWalk volume_walk_of(CompleteChannel* cc) {
    return EnvelopeWalk{&cc->vol_tick, &cc->vol_point, &cc->vol_accumulator, &cc->vol_value, &cc->vol_slope,
                        &cc->vol_done};
}

static bool has_volume_envelope(const Instrument* instrument) {
    return (instrument->volume_envelope_flags & ENVELOPE_ON) != 0;
}

static void set_volume(ChannelState* ch, int32_t volume) {
    ch->volume = volume < 0 ? 0 : volume > MAX_VOLUME ? MAX_VOLUME : volume;
    ch->update_flags |= UPDATE_VOLUME;
}

static void set_panning(ChannelState* ch, int32_t panning) {
    ch->panning = panning < 0 ? 0 : panning > 255 ? 255 : panning;
    ch->update_flags |= UPDATE_PANNING;
}

// Slides move a period only once a note has given the channel one.
static void slide_period(ChannelState* ch, int32_t delta);

static void set_period(ChannelState* ch, int32_t period) {
    ch->period = period < LOWEST_PERIOD ? LOWEST_PERIOD : period > HIGHEST_PERIOD ? HIGHEST_PERIOD : period;
    ch->update_flags |= UPDATE_FREQUENCY;
}

static void slide_period(ChannelState* ch, int32_t delta) {
    if (ch->period) set_period(ch, ch->period + delta);
}

// A period change of delta units as an offset: in the linear table a larger
// offset raises the pitch, for Amiga periods it lowers it.
static int32_t period_shift(const Song* song, int32_t delta) { return linear(song) ? -delta : delta; }

static int32_t note_period(const Song* song, int32_t real_note, int32_t finetune) {
    if (linear(song)) return LINEAR_TOP_PERIOD - PERIOD_PER_SEMITONE * real_note - finetune / 2;
    return amiga_period(real_note, finetune);
}

static const int32_t HIGHEST_NOTE = 95;

// The note of the song's table (with the channel's finetune) nearest to a
// period: where the arpeggio and the glissando find the pitch they step from.
// Halfway between two notes it is the lower one, whichever way a slide goes
// (as the tracker's glissando steps).
static int32_t note_of_period(const Song* song, int32_t period, int32_t finetune) {
    int32_t note;
    if (linear(song)) {
        int32_t above_top = LINEAR_TOP_PERIOD - finetune / 2 - period + PERIOD_PER_SEMITONE / 2 - 1;
        note = above_top < 0 ? -1 : above_top / PERIOD_PER_SEMITONE;
    } else {
        // The inverse of the Amiga table: 1712 is note 48, twelve notes an octave.
        double semitones = 12.0 * std::log2(1712.0 / period) - finetune / 128.0;
        note = static_cast<int32_t>(std::ceil(48.0 + semitones - 0.5));
    }
    return note < 0 ? 0 : note > HIGHEST_NOTE ? HIGHEST_NOTE : note;
}

// The played period a semitones above the table note nearest to the
// channel's period, as an offset from that period. The arpeggio and the
// glissando play notes of the song's table (linear or Amiga), so a period
// slid off the table is put back on it.
static int32_t table_offset(const Song* song, const ChannelState* ch, const CompleteChannel* cc,
                            int32_t semitones) {
    int32_t note = note_of_period(song, ch->period, cc->finetune) + semitones;
    if (note > HIGHEST_NOTE) note = HIGHEST_NOTE;
    return period_shift(song, note_period(song, note, cc->finetune) - ch->period);
}

// An instrument in the cell resets the channel from the sample: volume,
// panning, the key, the fadeout and both envelopes.
static void start_complete_instrument(ChannelState* ch, CompleteChannel* cc, const Sample* sample) {
    ch->volume = sample->volume > MAX_VOLUME ? MAX_VOLUME : sample->volume;
    ch->panning = sample->panning;
    ch->key_volume = MAX_VOLUME;
    ch->pan_value = 32;
    ch->pan_point = 0;
    ch->pan_tick = 0;
    ch->pan_slope = 0;
    ch->pan_done = 0;
    ch->key_off = 0;
    ch->fadeout_volume = 65536;
    cc->vol_tick = 0;
    cc->vol_point = 0;
    cc->vol_slope = 0;
    cc->vol_done = 0;
    cc->vol_value = MAX_VOLUME;
    ch->update_flags |= UPDATE_VOLUME | UPDATE_PANNING;
}

// The instrument's vibrato starts again with the envelopes; with a sweep its
// depth grows from 0 to the full depth over sweep ticks.
static void start_auto_vibrato(CompleteChannel* cc, const Instrument* instrument) {
    int32_t full = instrument->vibrato_depth * 256;
    cc->auto_vibrato_position = 0;
    if (instrument->vibrato_sweep) {
        cc->auto_vibrato_amount = 0;
        cc->auto_vibrato_sweep = full / instrument->vibrato_sweep;
    } else {
        cc->auto_vibrato_amount = full;
        cc->auto_vibrato_sweep = 0;
    }
}

// Key-off: with a volume envelope the key is released (the sustain lets go
// and the fadeout starts); without one the note's volume drops to 0 at once,
// as the tracker does, and a later volume command brings it back.
static void release_key(ChannelState* ch, const Instrument* instrument) {
    ch->key_off = 1;
    if (!has_volume_envelope(instrument)) set_volume(ch, 0);
    ch->update_flags |= UPDATE_VOLUME;
}

// The note, instrument and volume column of a cell: on tick 0, or on the
// tick a note delay names.
static void read_cell(Song* song, ChannelState* ch, CompleteChannel* cc, const PatternCell* cell) {
    // A note with tone portamento (3, 5 or the volume column's Fx) only sets
    // the target; its instrument resets volume, panning and envelopes but
    // does not change the sample that plays.
    bool porta = cell->effect == FX_TONE_PORTA || cell->effect == FX_TONE_PORTA_VOLUME_SLIDE ||
                 cell->volume >= 0xF0;
    bool note = is_note(cell->note);
    if (cell->instrument && !porta) ch->instrument = static_cast<uint8_t>(cell->instrument - 1);
    if (note && !porta) ch->note = static_cast<uint8_t>(cell->note - 1);
    const Instrument* instrument;
    Sample* sample;
    resolve_channel(song, ch, &instrument, &sample);
    if (note) {
        uint8_t real_note = static_cast<uint8_t>(cell->note - 1 + sample->relative_note);
        // E5x gives this row's note the finetune (x - 8) * 16 in place of the sample's.
        int32_t finetune = sample->finetune;
        if (cell->effect == FX_EXTENDED && (cell->param >> 4) == EX_SET_FINETUNE) {
            finetune = ((cell->param & 0x0F) - 8) * 16;
        }
        ch->target_period = note_period(song, real_note, finetune);
        cc->finetune = finetune;
        if (!porta) {
            set_period(ch, ch->target_period);
            ch->update_flags |= UPDATE_TRIGGER;
            // A new note restarts the vibrato and the tremolo unless E4 or E7
            // said otherwise.
            if (!(cc->vibrato_waveform & 4)) cc->vibrato_position = 0;
            if (!(cc->tremolo_waveform & 4)) cc->tremolo_position = 0;
        }
    }
    if (cell->instrument) {
        start_complete_instrument(ch, cc, sample);
        start_auto_vibrato(cc, instrument);
    }
    uint8_t v = cell->volume;
    int32_t low = v & 0x0F;
    if (v >= 0x10 && v <= 0x50) set_volume(ch, v - 0x10);
    else if (v >= 0x80 && v <= 0x8F) set_volume(ch, ch->volume - low);
    else if (v >= 0x90 && v <= 0x9F) set_volume(ch, ch->volume + low);
    else if (v >= 0xA0 && v <= 0xAF) cc->vibrato_speed = static_cast<uint8_t>(low * 4);
    else if (v >= 0xB0 && v <= 0xBF) {
        if (low) cc->vibrato_depth = static_cast<uint8_t>(low);
    } else if (v >= 0xC0 && v <= 0xCF) set_panning(ch, low * 16);
    else if (v >= 0xF0 && low) cc->tone_porta = static_cast<uint8_t>(low * 16);
    if (cell->note == NOTE_KEY_OFF) release_key(ch, instrument);
}

// Tone portamento: the period moves towards the target and stops on it.
// With the glissando on (E31) the period still slides smoothly underneath,
// but what plays is the table note nearest to it: the pitch moves in whole
// semitones.
static void tone_portamento(const Song* song, ChannelState* ch, const CompleteChannel* cc) {
    int32_t step = cc->tone_porta * 4;
    if (!ch->target_period || !ch->period) return;
    if (ch->period < ch->target_period) {
        set_period(ch, ch->period + step > ch->target_period ? ch->target_period : ch->period + step);
    } else if (ch->period > ch->target_period) {
        set_period(ch, ch->period - step < ch->target_period ? ch->target_period : ch->period - step);
    }
    if (cc->glissando) {
        ch->period_offset = table_offset(song, ch, cc, 0);
        ch->update_flags |= UPDATE_FREQUENCY;
    }
}

// Vibrato: the first half of the wave lowers the pitch (adds to the period),
// the second raises it; depth 15 at the wave's peak moves the period by 119
// units (just under two semitones). The position moves on after each tick's
// offset, and only on the ticks after tick 0.
// The wave's size 0..255 at a position (64 steps a cycle, four position
// units a step) for waveform 0 (sine), 1 (ramp) or 2 and 3 (square); the
// second half-cycle is the negative one.
static int32_t wave_at(uint8_t position, uint8_t waveform) {
    int32_t index = (position >> 2) & 0x1F;
    switch (waveform & 3) {
    case 0: return VIBRATO_SINE[index];
    case 1:
        // Ramp down: the period falls across the whole cycle.
        return (position & 0x80) ? index * 8 : 255 - index * 8;
    default: return 255; // square, and 3 plays as square too
    }
}

static void vibrato(const Song* song, ChannelState* ch, CompleteChannel* cc) {
    uint8_t position = cc->vibrato_position;
    int32_t delta = wave_at(position, cc->vibrato_waveform) * cc->vibrato_depth / 32;
    if (position & 0x80) delta = -delta;
    ch->period_offset = period_shift(song, delta);
    ch->update_flags |= UPDATE_FREQUENCY;
    cc->vibrato_position = static_cast<uint8_t>(position + cc->vibrato_speed);
    cc->vibrato_held = ch->period_offset;
}

static bool has_vibrato(const PatternCell* cell) {
    return cell->effect == FX_VIBRATO || cell->effect == FX_VIBRATO_VOLUME_SLIDE ||
           (cell->volume >= 0xB0 && cell->volume <= 0xBF);
}

// Tremolo: the volume played (not the channel's volume) rises in the first
// half-wave and falls in the second; depth 15 at the peak moves it by 59.
static void tremolo(ChannelState* ch, CompleteChannel* cc) {
    uint8_t position = cc->tremolo_position;
    int32_t delta = wave_at(position, cc->tremolo_waveform) * cc->tremolo_depth / 64;
    cc->tremolo_delta = (position & 0x80) ? -delta : delta;
    ch->update_flags |= UPDATE_VOLUME;
    cc->tremolo_position = static_cast<uint8_t>(position + cc->tremolo_speed);
    cc->tremolo_held = cc->tremolo_delta;
}

// L: the volume envelope continues from tick position xx, on the segment
// that holds it.
static void set_envelope_position(CompleteChannel* cc, const Instrument* instrument, int32_t position) {
    if (!has_volume_envelope(instrument)) return;
    Envelope envelope = volume_envelope_of(instrument);
    const EnvelopePoint* points = envelope.points;
    int32_t last = envelope.point_count - 1;
    cc->vol_tick = position;
    cc->vol_done = 0;
    int32_t i = 0;
    while (i < last && points[i + 1].x <= position) i++;
    if (i >= last) {
        // Past the last point: the walk takes its value on the next step.
        cc->vol_point = last;
        return;
    }
    int32_t dx = points[i + 1].x - points[i].x;
    cc->vol_slope = dx ? (points[i + 1].y - points[i].y) * 65536 / dx : 0;
    cc->vol_accumulator = points[i].y * 65536 + cc->vol_slope * (position - points[i].x);
    cc->vol_value = cc->vol_accumulator >> 16;
    cc->vol_point = i + 1;
}

// R's volume change at each retrigger, by the high nibble: steps down and
// up, and the factors 2/3, 1/2, 3/2 and 2.
static int32_t retrigger_volume(int32_t volume, int32_t change) {
    static const int8_t STEP[16] = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
    switch (change) {
    case 6: return volume * 2 / 3;
    case 7: return volume / 2;
    case 14: return volume * 3 / 2;
    case 15: return volume * 2;
    default: return volume + STEP[change];
    }
}

static void volume_slide(ChannelState* ch, uint8_t param) {
    // The up nibble wins when both are set.
    if (param >> 4) set_volume(ch, ch->volume + (param >> 4));
    else set_volume(ch, ch->volume - (param & 0x0F));
}

static void remember(uint8_t* memory, uint8_t param) {
    if (param) *memory = param;
}

// Tick-0 work of the effect column on a row's first pass.
static void row_effect(Song* song, ChannelState* ch, CompleteChannel* cc, const PatternCell* cell,
                       const Instrument* instrument, const Sample* sample) {
    uint8_t p = cell->param;
    int32_t x = p >> 4, y = p & 0x0F;
    switch (cell->effect) {
    case FX_PORTA_UP: remember(&cc->porta_up, p); break;
    case FX_PORTA_DOWN: remember(&cc->porta_down, p); break;
    case FX_TONE_PORTA: remember(&cc->tone_porta, p); break;
    case FX_VIBRATO:
        if (x) cc->vibrato_speed = static_cast<uint8_t>(x * 4);
        if (y) cc->vibrato_depth = static_cast<uint8_t>(y);
        break;
    case FX_TONE_PORTA_VOLUME_SLIDE:
    case FX_VIBRATO_VOLUME_SLIDE:
    case FX_VOLUME_SLIDE: remember(&cc->volume_slide, p); break;
    case FX_TREMOLO:
        if (x) cc->tremolo_speed = static_cast<uint8_t>(x * 4);
        if (y) cc->tremolo_depth = static_cast<uint8_t>(y);
        break;
    case FX_ENVELOPE_POSITION: set_envelope_position(cc, instrument, p); break;
    case FX_SET_PANNING: set_panning(ch, p); break;
    case FX_SAMPLE_OFFSET: {
        if (p) ch->offset_memory = p;
        uint32_t offset = static_cast<uint32_t>(ch->offset_memory) * 256;
        if (ch->update_flags & UPDATE_TRIGGER) {
            // An offset past the sample's end starts the note silent: the old
            // note still fades out on the partner voice, the new one plays
            // nothing until the next note.
            if (offset >= sample->length) cc->start_silent = true;
            else ch->mix_channel->start_offset = static_cast<int32_t>(offset);
        }
        break;
    }
    case FX_POSITION_JUMP:
        complete_song.jump_order = p;
        // A jump after a break on the same row (in a later channel) takes the
        // new order from row 0: the tracker sets the break row back to 0.
        complete_song.break_row = 0;
        break;
    case FX_SET_VOLUME: set_volume(ch, p); break;
    case FX_PATTERN_BREAK:
        // The parameter is decimal: D32 breaks to row 32.
        complete_song.break_row = x * 10 + y;
        break;
    case FX_SPEED_TEMPO:
        if (p < LOWEST_TEMPO) song->speed = p;
        else song_set_bpm(song, p);
        break;
    case FX_GLOBAL_VOLUME:
        song->global_volume = p > MAX_VOLUME ? MAX_VOLUME : p;
        break;
    case FX_GLOBAL_VOLUME_SLIDE: remember(&cc->global_slide, p); break;
    case FX_KEY_OFF:
        if (p == 0) release_key(ch, instrument);
        break;
    case FX_PANNING_SLIDE: remember(&cc->panning_slide, p); break;
    case FX_TREMOR: remember(&cc->tremor, p); break;
    case FX_MULTI_RETRIGGER:
        // Each nibble keeps its last non-zero value.
        if (x) cc->multi_retrigger = static_cast<uint8_t>((cc->multi_retrigger & 0x0F) | (x << 4));
        if (y) cc->multi_retrigger = static_cast<uint8_t>((cc->multi_retrigger & 0xF0) | y);
        break;
    case FX_EXTRA_FINE_PORTA:
        if (x == 1) {
            remember(&cc->extra_fine_up, static_cast<uint8_t>(y));
            slide_period(ch, -cc->extra_fine_up);
        } else if (x == 2) {
            remember(&cc->extra_fine_down, static_cast<uint8_t>(y));
            slide_period(ch, cc->extra_fine_down);
        }
        break;
    case FX_EXTENDED:
        switch (x) {
        case EX_FINE_PORTA_UP:
            remember(&cc->fine_porta_up, static_cast<uint8_t>(y));
            slide_period(ch, -cc->fine_porta_up * 4);
            break;
        case EX_FINE_PORTA_DOWN:
            remember(&cc->fine_porta_down, static_cast<uint8_t>(y));
            slide_period(ch, cc->fine_porta_down * 4);
            break;
        case EX_GLISSANDO: cc->glissando = y != 0; break;
        case EX_VIBRATO_WAVEFORM: cc->vibrato_waveform = static_cast<uint8_t>(y); break;
        case EX_TREMOLO_WAVEFORM: cc->tremolo_waveform = static_cast<uint8_t>(y); break;
        case EX_PATTERN_LOOP:
            if (y == 0) {
                cc->loop_row = song->row;
            } else if (cc->loop_count == 0) {
                cc->loop_count = y;
                complete_song.loop_jump_row = cc->loop_row;
            } else if (--cc->loop_count > 0) {
                complete_song.loop_jump_row = cc->loop_row;
            }
            break;
        case EX_FINE_VOLUME_UP:
            remember(&cc->fine_volume_up, static_cast<uint8_t>(y));
            set_volume(ch, ch->volume + cc->fine_volume_up);
            break;
        case EX_FINE_VOLUME_DOWN:
            remember(&cc->fine_volume_down, static_cast<uint8_t>(y));
            set_volume(ch, ch->volume - cc->fine_volume_down);
            break;
        case EX_NOTE_CUT:
            if (y == 0) set_volume(ch, 0);
            break;
        case EX_PATTERN_DELAY:
            // The first EE of a row counts; the row then plays 1 + y times.
            if (!complete_song.delay_set) {
                complete_song.delay_set = true;
                complete_song.delay_rows = y;
            }
            break;
        default: break;
        }
        break;
    default: break;
    }
}

// The work of every tick but a row's tick 0 (and, during a pattern delay,
// of the repeated rows' tick 0 as well: a repeat reads no notes and runs the
// slides once more).
static void tick_effect(Song* song, ChannelState* ch, CompleteChannel* cc, const PatternCell* cell,
                        const Instrument* instrument) {
    uint8_t p = cell->param;
    int32_t x = p >> 4, y = p & 0x0F;
    uint8_t v = cell->volume;
    int32_t low = v & 0x0F;
    // The volume column's slides act on the ticks after tick 0.
    if (v >= 0x60 && v <= 0x6F) set_volume(ch, ch->volume - low);
    else if (v >= 0x70 && v <= 0x7F) set_volume(ch, ch->volume + low);
    else if (v >= 0xB0 && v <= 0xBF) vibrato(song, ch, cc);
    else if (v >= 0xD0 && v <= 0xDF) set_panning(ch, ch->panning - low);
    else if (v >= 0xE0 && v <= 0xEF) set_panning(ch, ch->panning + low);
    else if (v >= 0xF0) tone_portamento(song, ch, cc);

    switch (cell->effect) {
    case FX_ARPEGGIO:
        if (p) {
            // The tracker counts a row's ticks down from the speed, and the
            // chord follows that count: tick t plays the note, x or y as
            // (speed - t) mod 3 is 0, 1 or 2. At speed 6 ticks 1 to 5 play
            // y, x, note, y, x; the order changes with the speed.
            int32_t t = (song->speed - song->tick) % 3;
            int32_t semitones = t == 1 ? x : t == 2 ? y : 0;
            // The chord's notes are notes of the song's table: on an Amiga
            // song the table's periods, not the period scaled by 2^(s/12).
            if (semitones && ch->period) ch->period_offset = table_offset(song, ch, cc, semitones);
            ch->update_flags |= UPDATE_FREQUENCY;
        }
        break;
    case FX_PORTA_UP: slide_period(ch, -cc->porta_up * 4); break;
    case FX_PORTA_DOWN: slide_period(ch, cc->porta_down * 4); break;
    case FX_TONE_PORTA: tone_portamento(song, ch, cc); break;
    case FX_VIBRATO: vibrato(song, ch, cc); break;
    case FX_TONE_PORTA_VOLUME_SLIDE:
        tone_portamento(song, ch, cc);
        volume_slide(ch, cc->volume_slide);
        break;
    case FX_VIBRATO_VOLUME_SLIDE:
        vibrato(song, ch, cc);
        volume_slide(ch, cc->volume_slide);
        break;
    case FX_VOLUME_SLIDE: volume_slide(ch, cc->volume_slide); break;
    case FX_TREMOLO: tremolo(ch, cc); break;
    case FX_GLOBAL_VOLUME_SLIDE: {
        int32_t g = song->global_volume;
        g = (cc->global_slide >> 4) ? g + (cc->global_slide >> 4) : g - (cc->global_slide & 0x0F);
        song->global_volume = g < 0 ? 0 : g > MAX_VOLUME ? MAX_VOLUME : g;
        break;
    }
    case FX_KEY_OFF:
        if (song->tick == p) release_key(ch, instrument);
        break;
    case FX_TREMOR: {
        // On for x + 1 ticks, off for y + 1, counting on from row to row.
        int32_t on = (cc->tremor >> 4) + 1, off = (cc->tremor & 0x0F) + 1;
        cc->tremor_mute = cc->tremor_position % (on + off) >= on;
        cc->tremor_position = static_cast<uint8_t>((cc->tremor_position + 1) % (on + off));
        break;
    }
    case FX_MULTI_RETRIGGER: {
        int32_t interval = cc->multi_retrigger & 0x0F;
        if (interval && song->tick % interval == 0) {
            ch->update_flags |= UPDATE_TRIGGER;
            set_volume(ch, retrigger_volume(ch->volume, cc->multi_retrigger >> 4));
        }
        break;
    }
    case FX_PANNING_SLIDE:
        if (cc->panning_slide >> 4) set_panning(ch, ch->panning + (cc->panning_slide >> 4));
        else set_panning(ch, ch->panning - (cc->panning_slide & 0x0F));
        break;
    case FX_EXTENDED:
        if (x == EX_RETRIGGER && y && song->tick % y == 0) ch->update_flags |= UPDATE_TRIGGER;
        else if (x == EX_NOTE_CUT && song->tick == y) set_volume(ch, 0);
        else if (x == EX_NOTE_DELAY && song->tick == y) read_cell(song, ch, cc, cell);
        break;
    default: break;
    }
}

// Envelopes and fadeout of every tick, after the effects. The volume
// envelope's value is the channel's key volume; the fadeout runs only after
// a key-off and only for instruments with a volume envelope (without one the
// key-off has already silenced the note).
static void step_envelopes(ChannelState* ch, CompleteChannel* cc, const Instrument* instrument) {
    if ((instrument->panning_envelope_flags & ENVELOPE_ON) && !ch->pan_done) {
        envelope_step(ch, panning_envelope_of(instrument), panning_walk_of(ch), UPDATE_PANNING);
    }
    if (has_volume_envelope(instrument)) {
        if (!cc->vol_done) envelope_step(ch, volume_envelope_of(instrument), volume_walk_of(cc), UPDATE_VOLUME);
        int32_t value = cc->vol_value;
        ch->key_volume = value < 0 ? 0 : value > MAX_VOLUME ? MAX_VOLUME : value;
        if (ch->key_off) {
            ch->fadeout_volume -= instrument->fadeout;
            if (ch->fadeout_volume < 0) ch->fadeout_volume = 0;
            ch->update_flags |= UPDATE_VOLUME;
        }
    } else {
        ch->key_volume = MAX_VOLUME;
    }
}

// The instrument's vibrato (auto-vibrato), on every tick while a note has a
// period, added to whatever vibrato the effects play. Each tick the sweep
// first grows the depth (only while the key is held), the position moves on
// by the rate, and the wave at the new position (-64..64) times the depth
// moves the period by at most the depth in period units (wave x depth x 256
// / 2^14, toward zero). The waves, as period changes over the 256 positions: 0 sine and
// 1 square, both below the note (pitch up) in the first half-cycle; 2 a
// sawtooth rising from 0 to 63, jumping to -64 at the half and rising to -1
// (the pitch falls steadily, then jumps up); 3 its mirror, falling from 0.
static int32_t auto_vibrato_wave(uint8_t position, uint8_t type) {
    int32_t half = position >> 1;
    switch (type & 3) {
    case 0: {
        int32_t quarter = position & 63;
        int32_t value = QUARTER_SINE[(position & 64) ? 64 - quarter : quarter];
        return (position & 128) ? value : -value;
    }
    case 1: return (position & 128) ? 64 : -64;
    case 2: return ((half + 64) & 127) - 64;
    default: return ((64 - half) & 127) - 64;
    }
}

static void auto_vibrato(const Song* song, ChannelState* ch, CompleteChannel* cc, const Instrument* instrument) {
    if (!instrument->vibrato_depth || !ch->period) return;
    int32_t full = instrument->vibrato_depth * 256;
    if (cc->auto_vibrato_sweep && !ch->key_off && cc->auto_vibrato_amount < full) {
        cc->auto_vibrato_amount += cc->auto_vibrato_sweep;
        if (cc->auto_vibrato_amount > full) cc->auto_vibrato_amount = full;
    }
    cc->auto_vibrato_position = static_cast<uint8_t>(cc->auto_vibrato_position + instrument->vibrato_rate);
    // Rounded toward zero, so a wave near its zero moves nothing either way.
    int32_t delta = auto_vibrato_wave(cc->auto_vibrato_position, instrument->vibrato_type) *
                    cc->auto_vibrato_amount / 16384;
    ch->period_offset += period_shift(song, delta);
    ch->update_flags |= UPDATE_FREQUENCY;
}

static bool is_note_delay(const PatternCell* cell) {
    return cell->effect == FX_EXTENDED && (cell->param >> 4) == EX_NOTE_DELAY && (cell->param & 0x0F);
}

static void channel_tick(Song* song, int32_t c, const PatternCell* cell, bool row_start) {
    ChannelState* ch = &channel_states[c];
    CompleteChannel* cc = &complete_channels[c];
    // The volume is pushed on every tick: the envelope, the fadeout and the
    // global volume (set by any channel) all move it.
    ch->update_flags = UPDATE_VOLUME;
    ch->period_offset = 0;
    cc->tremolo_delta = 0;
    cc->tremor_mute = false;
    int32_t vibrato_held = cc->vibrato_held, tremolo_held = cc->tremolo_held;
    cc->vibrato_held = 0;
    cc->tremolo_held = 0;
    if (row_start) {
        // A delayed note waits for its tick: nothing of the cell is read now.
        if (!is_note_delay(cell)) read_cell(song, ch, cc, cell);
        ch->update_flags |= UPDATE_FREQUENCY | UPDATE_VOLUME;
        // A vibrato that goes on into a row holds the pitch it played last
        // through the row's first tick (the tracker does not return to the
        // note's own pitch there); a new note starts from its own pitch.
        if (has_vibrato(cell) && !(ch->update_flags & UPDATE_TRIGGER)) {
            ch->period_offset = vibrato_held;
            cc->vibrato_held = vibrato_held;
        }
        // With the glissando on, a tone portamento row plays the table's
        // semitone from its first tick, not the period slid to.
        bool porta = cell->effect == FX_TONE_PORTA || cell->effect == FX_TONE_PORTA_VOLUME_SLIDE ||
                     cell->volume >= 0xF0;
        if (cc->glissando && porta && ch->period && !(ch->update_flags & UPDATE_TRIGGER)) {
            ch->period_offset = table_offset(song, ch, cc, 0);
        }
        // The tremolo likewise holds the volume it played last.
        if (cell->effect == FX_TREMOLO && !(ch->update_flags & UPDATE_TRIGGER)) {
            cc->tremolo_delta = tremolo_held;
            cc->tremolo_held = tremolo_held;
        }
    }
    const Instrument* instrument;
    Sample* sample;
    resolve_channel(song, ch, &instrument, &sample);
    if (row_start) row_effect(song, ch, cc, cell, instrument, sample);
    else tick_effect(song, ch, cc, cell, instrument);
    resolve_channel(song, ch, &instrument, &sample);
    step_envelopes(ch, cc, instrument);
    auto_vibrato(song, ch, cc, instrument);
    // The tremolo and the tremor change the volume played this tick, not the
    // channel's.
    int32_t volume = ch->volume;
    if (cc->tremolo_delta) {
        int32_t played = volume + cc->tremolo_delta;
        ch->volume = played < 0 ? 0 : played > MAX_VOLUME ? MAX_VOLUME : played;
    }
    if (cc->tremor_mute) ch->volume = 0;
    voice_update(ch, sample, song);
    ch->volume = volume;
    if (cc->start_silent) {
        ch->mix_channel->sample = nullptr;
        cc->start_silent = false;
    }
}

static bool visited(int32_t order, int32_t row) {
    int32_t bit = order * MAX_ROWS + row;
    return (complete_song.visited[bit >> 5] >> (bit & 31)) & 1;
}

static void mark_visited(int32_t order, int32_t row) {
    int32_t bit = order * MAX_ROWS + row;
    complete_song.visited[bit >> 5] |= 1u << (bit & 31);
}

static int32_t pattern_rows(const Song* song, int32_t order) {
    return song->patterns[song->order_table[order]].rows;
}

// Where the song goes after the row: a pattern loop's jump back, a jump, a
// break, or the next row.
static void next_position(Song* song) {
    CompleteSong& cs = complete_song;
    int32_t order = song->order;
    int32_t row = song->row + 1;
    if (cs.loop_jump_row >= 0) {
        // A loop's pass plays its rows again: they do not count as the song
        // looping. A loop jump overrides a jump or break on the same row.
        row = cs.loop_jump_row;
        for (int32_t r = row; r <= song->row; r++) {
            int32_t bit = order * MAX_ROWS + r;
            cs.visited[bit >> 5] &= ~(1u << (bit & 31));
        }
    } else if (cs.jump_order >= 0 || cs.break_row >= 0) {
        order = cs.jump_order >= 0 ? cs.jump_order : order + 1;
        row = cs.break_row >= 0 ? cs.break_row : 0;
        if (order >= song->song_length) order = song->restart_position;
        // A break beyond the new pattern's end goes to its first row.
        if (row >= pattern_rows(song, order)) row = 0;
    } else if (row >= pattern_rows(song, order)) {
        order = order + 1;
        if (order >= song->song_length) order = song->restart_position;
        row = 0;
    }
    // A new pattern starts its loops afresh (so a loop start never names a
    // row of a longer pattern played before).
    if (order != song->order) {
        for (int32_t c = 0; c < song->channel_count; c++) complete_channels[c].loop_row = 0;
    }
    song->next_order = order;
    song->next_row = row;
    cs.jump_order = -1;
    cs.break_row = -1;
    cs.loop_jump_row = -1;
    cs.delay_set = false;
}

void complete_tick(Song* song) {
    CompleteSong& cs = complete_song;
    const PatternCell* cells;
    if (song->tick == 0 && cs.delay_rows > 0) {
        // A pattern delay plays the row again without reading its notes.
        cs.delay_rows--;
        cells = current_row(song);
        for (int32_t c = 0; c < song->channel_count; c++) channel_tick(song, c, &cells[c], false);
    } else if (song->tick == 0) {
        if (song->next_order >= 0) {
            song->order = song->next_order;
            song->row = song->next_row;
            // Back at a row already played since the last loop: the song loops.
            if (visited(song->order, song->row)) {
                song->restart_count++;
                memset(cs.visited, 0, sizeof(cs.visited));
            }
        }
        mark_visited(song->order, song->row);
        cells = current_row(song);
        for (int32_t c = 0; c < song->channel_count; c++) channel_tick(song, c, &cells[c], true);
        next_position(song);
    } else {
        cells = current_row(song);
        for (int32_t c = 0; c < song->channel_count; c++) channel_tick(song, c, &cells[c], false);
    }
    song->tick += 1;
    if (song->tick >= song->speed) song->tick = 0;
}
