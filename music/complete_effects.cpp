// complete_effects.cpp - complete mode's channel tick: the cell's note,
// instrument and volume column, and the effect column, each effect one small
// function, played the way the tracker that defined the XM format plays
// them.
//
// It drives the same channel records (ChannelState) and the same voice
// update as the default sequencer, and reads cells and pitches through
// cell.cpp; what only complete mode needs (the effects' memories, the
// vibrato, the tremolo) lives in complete_channels. The effects ask
// complete_position.cpp for jumps, breaks, loops and delays, and
// complete_envelopes.cpp walks the envelopes and the auto-vibrato. Periods
// are the linear table's (64 units a semitone) or, for other songs, Amiga
// periods scaled by four; slides move them by four units per parameter step
// in both. Where the song's profile plays otherwise (its quirks, its own
// effect functions and period table: playback_profile.h), the channel tick
// asks the profile, never the song's format.
#include <cmath>

#include "music/complete_effects.h"
#include "music/cell.h"
#include "music/profile_complete.h"
#include "music/mixer.h"
#include "music/voice.h"

static const int32_t LOWEST_PERIOD = 1;
static const int32_t HIGHEST_PERIOD = 32000;
static const int32_t MAX_VOLUME = 64;
static const int32_t HIGHEST_NOTE = 95;

// The profile the song plays (complete mode's before it starts).
static const PlaybackProfile* profile_of(const Song* song) { return song->profile ? song->profile : &COMPLETE_PROFILE; }

// A quarter sine in 32 steps, 0..255: the vibrato's sine wave.
static const uint8_t VIBRATO_SINE[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                         224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                         212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// ---------------------------------------------------------------------------
// What the effects move: volume, panning, period

void set_volume(ChannelState* ch, int32_t volume) {
    ch->volume = volume < 0 ? 0 : volume > MAX_VOLUME ? MAX_VOLUME : volume;
    ch->update_flags |= UPDATE_VOLUME | UPDATE_VOLUME_SET | UPDATE_FAST_RAMP;
}

void set_panning(ChannelState* ch, int32_t panning) {
    ch->panning = panning < 0 ? 0 : panning > 255 ? 255 : panning;
    ch->update_flags |= UPDATE_PANNING | UPDATE_FAST_RAMP;
}

// A slide's step: the voice moves to it over the tick where the mix law
// times its ramps, unless the profile ramps slides as sets.
void slide_volume(const Song* song, ChannelState* ch, int32_t volume) {
    ch->volume = volume < 0 ? 0 : volume > MAX_VOLUME ? MAX_VOLUME : volume;
    ch->update_flags |= UPDATE_VOLUME | UPDATE_VOLUME_SET;
    if (profile_of(song)->quirks.volume_slides_ramp_fast) ch->update_flags |= UPDATE_FAST_RAMP;
}

static void slide_panning(ChannelState* ch, int32_t panning) {
    ch->panning = panning < 0 ? 0 : panning > 255 ? 255 : panning;
    ch->update_flags |= UPDATE_PANNING;
}

static void set_period(ChannelState* ch, int32_t period) {
    ch->period = period < LOWEST_PERIOD ? LOWEST_PERIOD : period > HIGHEST_PERIOD ? HIGHEST_PERIOD : period;
    ch->update_flags |= UPDATE_FREQUENCY;
}

// Slides move a period only once a note has given the channel one. A slide
// down runs on past the table's end, the period wrapping round in 16 bits as
// the tracker's does (a linear period's frequency wraps round too: see
// voice.cpp). A slide up stops at period 1 in the linear table; an Amiga
// period slid to 0 or below stops the note, and the channel is silent until
// its next note.
void slide_period(const Song* song, ChannelState* ch, int32_t delta) {
    if (!ch->period) return;
    int32_t period = ch->period + delta;
    if (period >= LOWEST_PERIOD) {
        // A period wrapped round to 0 plays as 0x10000 would (0 is no note).
        ch->period = period & 0xFFFF ? period & 0xFFFF : 0x10000;
        ch->update_flags |= UPDATE_FREQUENCY;
    } else if (linear_frequencies(song)) {
        set_period(ch, LOWEST_PERIOD);
    } else {
        ch->period = 0;
        ch->update_flags |= UPDATE_STOP;
    }
}

static void volume_slide(const Song* song, ChannelState* ch, uint8_t param) {
    // The up nibble wins when both are set.
    if (param >> 4) slide_volume(song, ch, ch->volume + (param >> 4));
    else slide_volume(song, ch, ch->volume - (param & 0x0F));
}

static void remember(uint8_t* memory, uint8_t param) {
    if (param) *memory = param;
}

// The note of the song's table (with the channel's finetune) nearest to a
// period: where the arpeggio and the glissando find the pitch they step from.
// Halfway between two notes it is the lower one, whichever way a slide goes
// (as the tracker's glissando steps).
static int32_t note_of_period(const Song* song, int32_t period, int32_t finetune) {
    int32_t note;
    if (linear_frequencies(song)) {
        int32_t above_top = LINEAR_TOP_PERIOD - finetune / 2 - period + PERIOD_PER_SEMITONE / 2 - 1;
        note = above_top < 0 ? -1 : above_top / PERIOD_PER_SEMITONE;
    } else {
        // The inverse of the Amiga table: 1712 is note 48, twelve notes an octave.
        double semitones = 12.0 * std::log2(1712.0 / period) - finetune / 128.0;
        note = static_cast<int32_t>(std::ceil(48.0 + semitones - 0.5));
    }
    return note < 0 ? 0 : note > HIGHEST_NOTE ? HIGHEST_NOTE : note;
}

// The lowest octave (C-0 to B-0) of the tracker's Amiga periods, in
// 32nds of the Amiga's own periods, for the finetunes -8 to 7 in eighths of
// a semitone: the Amiga's own periods (856 for C at finetune 0), not the
// exact twelfth roots. Five of them (E and F at 1, B at 3, A and B at 4)
// are a unit off the Amiga's finetune rows, as openmpt123 plays an XM
// song's (measured by rendering 32 finetunes of every note).
static const int16_t AMIGA_FINETUNED_LOWEST_OCTAVE[16][12] = {
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480}, // -8
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477},
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474},
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470},
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467},
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463},
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460},
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457}, // -1
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453}, // 0
    {850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450},
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447},
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 443},
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 440},
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437},
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434},
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431}, // 7
};

// C-0's octave at the finetune row (-8 to 8) of a note (0 to 11), in 32nds
// of the Amiga's periods; row 8, a semitone up, is the next note's row 0,
// but B's stays its row 7 (the table ends there).
static int32_t amiga_lowest_octave(int32_t row, int32_t note) {
    if (row == 8) return amiga_lowest_octave(note == 11 ? 7 : 0, note == 11 ? 11 : note + 1);
    return AMIGA_FINETUNED_LOWEST_OCTAVE[row + 8][note] * 32;
}

// A note's period as the tracker works it out. Its Amiga periods are one
// octave's (C-0's) shifted right by the octave, the fraction dropped: high
// notes play a little off the exact halving. The table holds 16 finetunes a
// semitone: the Amiga's eight rows and, between each two, their mean; a
// finetune between those lies on the line between its two neighbours. A
// profile may have a table of its own.
static int32_t table_period(const Song* song, int32_t real_note, int32_t finetune) {
    if (linear_frequencies(song) || real_note < 0 || real_note > 119) return note_period(song, real_note, finetune);
    if (profile_of(song)->note_period) return profile_of(song)->note_period(real_note, finetune);
    int32_t row = finetune >> 4;          // -8 to 7
    int32_t within = finetune - row * 16; // 0 to 15 of the way to the next row
    int32_t note = real_note % 12;
    int32_t lower = amiga_lowest_octave(row, note);
    int32_t upper = amiga_lowest_octave(row + 1, note);
    int32_t lowest = lower + (upper - lower) * within / 16;
    return lowest >> (real_note / 12);
}

// The played period a semitones above the table note nearest to the
// channel's period, as an offset from that period. The arpeggio and the
// glissando play notes of the song's table (linear or Amiga), so a period
// slid off the table is put back on it. The table reaches one note past the
// highest (B-9): a chord note above it plays that C-10.
int32_t table_offset(const Song* song, const ChannelState* ch, const CompleteChannel* cc, int32_t semitones) {
    return table_offset_from(song, ch, cc, ch->period, semitones, HIGHEST_NOTE + 1);
}

int32_t table_offset_from(const Song* song, const ChannelState* ch, const CompleteChannel* cc, int32_t period,
                          int32_t semitones, int32_t highest_note) {
    int32_t note = note_of_period(song, period, cc->finetune) + semitones;
    if (note > highest_note) note = highest_note;
    return period_shift(song, table_period(song, note, cc->finetune) - ch->period);
}

// A note with tone portamento (3, 5 or the volume column's Fx) only sets
// the target.
static bool has_tone_portamento(const PatternCell* cell) {
    return is_tone_portamento(cell->effect) || volume_column(cell->volume).command == VOLUME_TONE_PORTAMENTO;
}

static bool has_vibrato(const Song* song, const PatternCell* cell) {
    int32_t command = volume_column(cell->volume).command;
    return cell->effect == EFFECT_VIBRATO || cell->effect == EFFECT_VIBRATO_VOLUME_SLIDE ||
           command == VOLUME_VIBRATO ||
           (command == VOLUME_VIBRATO_SPEED && profile_of(song)->quirks.vibrato_speed_vibrates);
}

static bool is_note_delay(const PatternCell* cell) {
    return cell->effect == EFFECT_EXTENDED && (cell->param >> 4) == EXTENDED_NOTE_DELAY && (cell->param & 0x0F);
}

// ---------------------------------------------------------------------------
// The cell: note, instrument, volume column

// An instrument in the cell starts as in the default mode, with a sample
// volume above 64 played at 64, and the volume envelope from its start
// (and the sample's panning, unless the profile keeps the channel's).
static void start_complete_instrument(const Song* song, ChannelState* ch, CompleteChannel* cc, const Sample* sample) {
    int32_t panning = ch->panning;
    start_instrument(ch, sample);
    if (profile_of(song)->quirks.instrument_keeps_panning) ch->panning = panning;
    if (ch->volume > MAX_VOLUME) ch->volume = MAX_VOLUME;
    ch->update_flags |= UPDATE_VOLUME_SET | UPDATE_FAST_RAMP;
    // The tremor starts its cycle afresh with the instrument.
    cc->tremor_position = 0;
    restart_volume_envelope(cc);
}

// Key-off: with a volume envelope the key is released (the sustain lets go
// and the fadeout starts); without one the note's volume drops to 0 at once,
// as the tracker does, and a later volume command brings it back.
static void release_key(ChannelState* ch, const Instrument* instrument) {
    ch->key_off = 1;
    if (!has_volume_envelope(instrument)) set_volume(ch, 0);
    ch->update_flags |= UPDATE_VOLUME;
}

// The volume column on the cell's tick: what it sets. Its slides, vibrato
// and portamento act on the later ticks (volume_column_tick).
static void volume_column_row(const Song* song, ChannelState* ch, CompleteChannel* cc, uint8_t volume) {
    VolumeColumn column = volume_column(volume);
    int32_t low = column.value;
    switch (column.command) {
    case VOLUME_SET: set_volume(ch, column.value); break;
    case VOLUME_FINE_DOWN: slide_volume(song, ch, ch->volume - low); break;
    case VOLUME_FINE_UP: slide_volume(song, ch, ch->volume + low); break;
    case VOLUME_VIBRATO_SPEED: cc->vibrato_speed = static_cast<uint8_t>(low * 4); break;
    case VOLUME_VIBRATO:
        if (low) cc->vibrato_depth = static_cast<uint8_t>(low);
        break;
    case VOLUME_SET_PANNING: set_panning(ch, low * 16); break;
    case VOLUME_TONE_PORTAMENTO:
        if (low) cc->tone_porta = static_cast<uint8_t>(low * 16);
        break;
    default: break;
    }
}

// The instrument and sample a channel plays. A keymap slot past the
// instrument's samples plays its first sample (openmpt123 does so; the
// default mode keeps such notes silent).
static void resolve_complete(const Song* song, const ChannelState* ch, const Instrument** instrument,
                             Sample** sample) {
    resolve_channel(song, ch, instrument, sample);
    const Instrument* named = *instrument;
    if (*sample == &silent_sample && named != &silent_instrument && named->sample_count > 0 && ch->note < 96 &&
        named->keymap[ch->note] >= named->sample_count) {
        *sample = named->samples[0];
    }
}

// The sample that plays and its instrument, whose envelopes, fadeout and
// vibrato go on: those of the last note struck, whatever instrument number
// came after it.
static void playing(const Song* song, const ChannelState* ch, const CompleteChannel* cc,
                    const Instrument** instrument, Sample** sample) {
    if (cc->played_sample) {
        *instrument = cc->played_instrument;
        *sample = cc->played_sample;
    } else {
        resolve_complete(song, ch, instrument, sample);
    }
}

// A sample number without a note, where the profile swaps samples: the
// sample named plays at its own volume at once, and its data when the
// playing sample's loop comes round (or its end, without a loop), from its
// own loop start, as ProTracker does; the mixer takes it there.
static void swap_playing_sample(ChannelState* ch, CompleteChannel* cc, const Instrument* instrument, Sample* sample) {
    if (sample == &silent_sample || !sample->data) return;
    cc->played_sample = sample;
    cc->played_instrument = instrument;
    MixChannel* voice = ch->mix_channel;
    if (!voice->sample) return;
    voice->pending_sample = sample == voice->sample ? nullptr : sample;
}

// Notes with the sample's relative note added play from C-0 to B-9; a note
// outside that range is no note (the old one plays on).
static const int32_t HIGHEST_REAL_NOTE = 119;

// The note, instrument and volume column of a cell: on tick 0, or on the
// tick a note delay names.
static void read_cell(Song* song, ChannelState* ch, CompleteChannel* cc, const PatternCell* cell) {
    // A portamento's instrument resets volume, panning and envelopes but
    // does not change the sample that plays.
    bool porta = has_tone_portamento(cell);
    const ProfileQuirks& quirks = profile_of(song)->quirks;
    // A channel with no note to slide from starts the note where the
    // profile says so.
    if (porta && !ch->period && cell->note && quirks.portamento_starts_idle_channel) porta = false;
    bool note = is_note(cell->note);
    bool key_off = cell->note == NOTE_KEY_OFF;
    uint8_t old_note = ch->note;
    // A note-off's instrument number changes no instrument.
    if (cell->instrument && !porta && !key_off) ch->instrument = static_cast<uint8_t>(cell->instrument - 1);
    if (note && !porta) ch->note = static_cast<uint8_t>(cell->note - 1);
    const Instrument* instrument;
    Sample* sample;
    resolve_complete(song, ch, &instrument, &sample);
    if (note) {
        int32_t real_note = cell->note - 1 + sample->relative_note;
        if (real_note < 0 || real_note > HIGHEST_REAL_NOTE) {
            note = false;
            ch->note = old_note;
            resolve_complete(song, ch, &instrument, &sample);
        }
    }
    if (note) {
        int32_t real_note = cell->note - 1 + sample->relative_note;
        // The tracker's period tables hold 16 finetunes a semitone: the
        // sample's finetune counts in steps of 8 (rounded down). E5x gives
        // this row's note the finetune (x - 8) * 16 in place of the sample's
        // (x as a signed nibble where the profile reads it so).
        int32_t finetune = quirks.exact_finetune ? sample->finetune : (sample->finetune >> 3) * 8;
        if (cell->effect == EFFECT_EXTENDED && (cell->param >> 4) == EXTENDED_SET_FINETUNE) {
            int32_t x = cell->param & 0x0F;
            finetune = (quirks.signed_set_finetune ? (x < 8 ? x : x - 16) : x - 8) * 16;
        }
        ch->target_period = table_period(song, real_note, finetune);
        cc->finetune = finetune;
        if (!porta) {
            set_period(ch, ch->target_period);
            ch->update_flags |= UPDATE_TRIGGER;
            // A note of an instrument that does not exist (or has no sample
            // there) leaves nothing playing: an instrument number after it
            // gives its own sample's defaults.
            bool silent = sample == &silent_sample;
            cc->played_sample = silent ? nullptr : sample;
            cc->played_instrument = silent ? nullptr : instrument;
            // A new note restarts the vibrato and the tremolo unless E4 or E7
            // said otherwise.
            if (!(cc->vibrato_waveform & 4)) cc->vibrato_position = 0;
            if (!(cc->tremolo_waveform & 4)) cc->tremolo_position = 0;
        }
    }
    // Without a new note struck, an instrument number takes the volume and
    // panning of the sample that plays, whatever instrument it names, and
    // restarts that sample's instrument's envelopes.
    const Sample* defaults = sample;
    if (cell->instrument && !note && !porta && !key_off && quirks.sample_number_swaps) {
        swap_playing_sample(ch, cc, instrument, sample);
    } else if (cc->played_sample && !(ch->update_flags & UPDATE_TRIGGER)) {
        defaults = cc->played_sample;
        instrument = cc->played_instrument;
    }
    if (key_off) {
        // A note-off with an instrument number: the key is released (without
        // a volume envelope the volume drops to 0), then the volume and
        // panning return to the sample's; the envelopes and the fadeout go
        // on.
        if (cell->instrument) {
            release_key(ch, instrument);
            set_volume(ch, defaults->volume);
            set_panning(ch, defaults->panning);
        }
    } else if (cell->instrument) {
        start_complete_instrument(song, ch, cc, defaults);
        start_auto_vibrato(cc, instrument);
    }
    volume_column_row(song, ch, cc, cell->volume);
    if (key_off && !cell->instrument) release_key(ch, instrument);
}

// ---------------------------------------------------------------------------
// The waves: vibrato and tremolo

// Waveform 3 where the tracker that saved the song plays a random wave
// (ModPlug Tracker and OpenMPT): one value a step, 64 steps a cycle, on the
// scale of the other waves (a positive value lowers the pitch or raises the
// volume), the same values each time the cycle comes round. Measured from
// openmpt123's renders of small files saved by those trackers.
static const int16_t RANDOM_WAVE[64] = {
    196,  -254, -86, 176,  204,  82,  -130, -188, 250, 40,   -142, -172, -140, -66, -34,  -194,
    32,   144,  214, -10,  232,  -138, -124, -80, 20,  -122, 128,  218,  -36,  -76, -26,  -152,
    -46,  176,  42,  -188, 16,   212,  42,  -226, 12,  218,  40,   -176, -60,  18,  -254, 236,
    84,   -68,  178, -8,   -102, -144, 42,  -58,  224, 246,  168,  -202, -184, 196, -108, -190};

// The wave's value -255..255 at a position (64 steps a cycle, four position
// units a step) for waveform 0 (sine), 1 (ramp), 2 (square) and 3: the
// square again in FastTracker 2, which has no random wave (its notes name
// one), or the random wave where the profile plays it. The second half-cycle
// of the first three is the negative one. The ramp rises through each half
// from 0, and in the second half the tracker mirrors it: the whole cycle is
// one sawtooth through zero. For the tremolo's ramp the mirroring follows
// the vibrato's position, not the tremolo's own (the tracker's quirk):
// ramp_mirrored says which.
static int32_t wave_at(const PlaybackProfile* profile, uint8_t position, uint8_t waveform, bool ramp_mirrored) {
    int32_t index = (position >> 2) & 0x1F;
    int32_t size = 255;
    switch (waveform & 3) {
    case 0: size = VIBRATO_SINE[index]; break;
    case 1: size = ramp_mirrored ? 255 - index * 8 : index * 8; break;
    case 3:
        if (profile->quirks.random_wave) return RANDOM_WAVE[(position >> 2) & 0x3F];
        break;
    default: break;
    }
    return (position & 0x80) ? -size : size;
}

// The vibrato's period offset at its position now. Its first half-wave
// lowers the pitch (adds to the period), the second raises it; depth 15 at
// the wave's peak moves the period by 119 units (just under two semitones).
// With the ramp the pitch falls steadily through the cycle, jumping up at
// its middle.
static int32_t vibrato_offset(const Song* song, const CompleteChannel* cc) {
    uint8_t position = cc->vibrato_position;
    int32_t delta = wave_at(profile_of(song), position, cc->vibrato_waveform, (position & 0x80) != 0) *
                    cc->vibrato_depth / 32;
    return period_shift(song, delta);
}

// Vibrato: the position moves on after each tick's offset, and only on the
// ticks after tick 0.
static void vibrato(const Song* song, ChannelState* ch, CompleteChannel* cc) {
    if (!ch->period) return;
    ch->period_offset = vibrato_offset(song, cc);
    ch->update_flags |= UPDATE_FREQUENCY;
    cc->vibrato_position = static_cast<uint8_t>(cc->vibrato_position + cc->vibrato_speed);
}

// The tremolo's change of the volume played, at its position now: it rises
// in the first half-wave and falls in the second; depth 15 at the peak moves
// it by 59. Where the profile's tremolo ramp goes down by its own position,
// the volume falls through the cycle from the note's, jumping up at the
// middle (the vibrato's ramp turned over).
static int32_t tremolo_offset(const Song* song, const CompleteChannel* cc) {
    const PlaybackProfile* profile = profile_of(song);
    uint8_t position = cc->tremolo_position;
    bool falling_ramp = profile->quirks.tremolo_ramp_falls && (cc->tremolo_waveform & 3) == 1;
    bool mirrored = ((falling_ramp ? position : cc->vibrato_position) & 0x80) != 0;
    int32_t wave = wave_at(profile, position, cc->tremolo_waveform, mirrored);
    return (falling_ramp ? -wave : wave) * cc->tremolo_depth / 64;
}

// Tremolo: the volume played (not the channel's volume) moves; the position
// moves on after each tick's change, as the vibrato's.
static void tremolo(const Song* song, ChannelState* ch, CompleteChannel* cc) {
    cc->tremolo_delta = tremolo_offset(song, cc);
    ch->update_flags |= UPDATE_VOLUME;
    cc->tremolo_position = static_cast<uint8_t>(cc->tremolo_position + cc->tremolo_speed);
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

// ---------------------------------------------------------------------------
// The effects, one function each: on a row's first tick (_row) and on the
// ticks after it (_tick). An effect without one of them does nothing then.

static void portamento_up_row(const EffectCall& e) { remember(&e.cc->porta_up, e.p); }
static void portamento_down_row(const EffectCall& e) { remember(&e.cc->porta_down, e.p); }
// The volume column's Fx and 3xx share one speed. On one row with Fx the
// effect column's speed is not taken (the volume column's is, or with F0
// the remembered one).
static void tone_portamento_row(const EffectCall& e) {
    if (volume_column(e.cell->volume).command == VOLUME_TONE_PORTAMENTO) return;
    remember(&e.cc->tone_porta, e.p);
}
static void volume_slide_row(const EffectCall& e) { remember(&e.cc->volume_slide, e.p); }

static void vibrato_row(const EffectCall& e) {
    if (e.x) e.cc->vibrato_speed = static_cast<uint8_t>(e.x * 4);
    if (e.y) e.cc->vibrato_depth = static_cast<uint8_t>(e.y);
}

static void tremolo_row(const EffectCall& e) {
    if (e.x) e.cc->tremolo_speed = static_cast<uint8_t>(e.x * 4);
    if (e.y) e.cc->tremolo_depth = static_cast<uint8_t>(e.y);
}

static void set_panning_row(const EffectCall& e) { set_panning(e.ch, e.p); }

static void sample_offset_row(const EffectCall& e) {
    if (e.p) e.ch->offset_memory = e.p;
    // The voice update starts the note there; an offset past the sample's
    // end starts it silent: the old note still fades out on the partner
    // voice, the new one plays nothing until the next note.
    if (e.ch->update_flags & UPDATE_TRIGGER) e.ch->update_flags |= UPDATE_OFFSET;
}

static void position_jump_row(const EffectCall& e) { position_jump(e.p); }
static void set_volume_row(const EffectCall& e) { set_volume(e.ch, e.p); }
// The parameter is decimal: D32 breaks to row 32.
static void pattern_break_row(const EffectCall& e) { pattern_break(e.x * 10 + e.y); }
static void speed_tempo_row(const EffectCall& e) { set_speed_or_tempo(e.song, e.p); }


static void key_off_row(const EffectCall& e) {
    if (e.p == 0) release_key(e.ch, e.instrument);
}

static void envelope_position_row(const EffectCall& e) {
    set_envelope_position(e.ch, e.cc, e.instrument, e.p);
}
static void panning_slide_row(const EffectCall& e) { remember(&e.cc->panning_slide, e.p); }

// R counts the ticks of its rows: when the count reaches the interval the
// note is struck again with the volume changed, and the count starts over.
// It runs on across rows (and across notes); an instrument number on an R
// row starts it afresh, so with an instrument on tick 0 and R03 the note
// plays again on ticks 2 and 5. A volume set in the row's volume column is
// set again at each retrigger, in place of the change.
static void multi_retrigger_count(const EffectCall& e) {
    CompleteChannel* cc = e.cc;
    int32_t interval = cc->multi_retrigger & 0x0F;
    if (interval == 0 || ++cc->retrigger_count < interval) return;
    cc->retrigger_count = 0;
    e.ch->update_flags |= UPDATE_TRIGGER;
    set_volume(e.ch, retrigger_volume(e.ch->volume, cc->multi_retrigger >> 4));
    VolumeColumn column = volume_column(e.cell->volume);
    if (column.command == VOLUME_SET) set_volume(e.ch, column.value);
}

static void multi_retrigger_row(const EffectCall& e) {
    // Each nibble keeps its last non-zero value.
    CompleteChannel* cc = e.cc;
    if (e.x) cc->multi_retrigger = static_cast<uint8_t>((cc->multi_retrigger & 0x0F) | (e.x << 4));
    if (e.y) cc->multi_retrigger = static_cast<uint8_t>((cc->multi_retrigger & 0xF0) | e.y);
    if (e.cell->instrument) cc->retrigger_count = 0;
    // Tick 0 counts too, but not on a row whose volume column sets the
    // volume or whose note is a key-off.
    if (volume_column(e.cell->volume).command != VOLUME_SET && e.cell->note != NOTE_KEY_OFF) {
        multi_retrigger_count(e);
    }
}

static void tremor_row(const EffectCall& e) { remember(&e.cc->tremor, e.p); }

static void extra_fine_portamento_row(const EffectCall& e) {
    if (e.x == 1) {
        remember(&e.cc->extra_fine_up, static_cast<uint8_t>(e.y));
        slide_period(e.song, e.ch, -e.cc->extra_fine_up);
    } else if (e.x == 2) {
        remember(&e.cc->extra_fine_down, static_cast<uint8_t>(e.y));
        slide_period(e.song, e.ch, e.cc->extra_fine_down);
    }
}

static void fine_portamento_up_row(const EffectCall& e) {
    remember(&e.cc->fine_porta_up, static_cast<uint8_t>(e.y));
    slide_period(e.song, e.ch, -e.cc->fine_porta_up * 4);
}

static void fine_portamento_down_row(const EffectCall& e) {
    remember(&e.cc->fine_porta_down, static_cast<uint8_t>(e.y));
    slide_period(e.song, e.ch, e.cc->fine_porta_down * 4);
}

static void glissando_row(const EffectCall& e) { e.cc->glissando = e.y != 0; }
static void vibrato_waveform_row(const EffectCall& e) { e.cc->vibrato_waveform = static_cast<uint8_t>(e.y); }
static void tremolo_waveform_row(const EffectCall& e) { e.cc->tremolo_waveform = static_cast<uint8_t>(e.y); }
static void pattern_loop_row(const EffectCall& e) { pattern_loop(e.song, e.cc, e.y); }

static void fine_volume_up_row(const EffectCall& e) {
    remember(&e.cc->fine_volume_up, static_cast<uint8_t>(e.y));
    slide_volume(e.song, e.ch, e.ch->volume + e.cc->fine_volume_up);
}

static void fine_volume_down_row(const EffectCall& e) {
    remember(&e.cc->fine_volume_down, static_cast<uint8_t>(e.y));
    slide_volume(e.song, e.ch, e.ch->volume - e.cc->fine_volume_down);
}

static void note_cut_row(const EffectCall& e) {
    if (e.y == 0) set_volume(e.ch, 0);
}

static void pattern_delay_row(const EffectCall& e) { pattern_delay(e.y); }

// The Amiga trackers and several of their heirs count a row's ticks up
// from 0, and the chord follows that count: tick t plays the note, x or y as
// t mod 3 is 0, 1 or 2, whatever the speed.
int32_t arpeggio_semitones_counted_up(const EffectCall& e) {
    int32_t t = e.song->tick % 3;
    return t == 1 ? e.x : t == 2 ? e.y : 0;
}

void arpeggio_counted_up_tick(const EffectCall& e) {
    if (!e.p) return;
    int32_t semitones = arpeggio_semitones_counted_up(e);
    if (semitones && e.ch->period) e.ch->period_offset = table_offset(e.song, e.ch, e.cc, semitones);
    e.ch->update_flags |= UPDATE_FREQUENCY;
}

static void arpeggio_tick(const EffectCall& e) {
    if (!e.p) return;
    // FastTracker 2 counts a row's ticks down from the speed, and the chord
    // follows that count: tick t plays the note, x or y as (speed - t) mod 3
    // is 0, 1 or 2. At speed 6 ticks 1 to 5 play y, x, note, y, x; the order
    // changes with the speed.
    int32_t t = (e.song->speed - e.song->tick) % 3;
    int32_t semitones = t == 1 ? e.x : t == 2 ? e.y : 0;
    // The chord's notes are notes of the song's table: on an Amiga song the
    // table's periods, not the period scaled by 2^(s/12).
    if (semitones && e.ch->period) e.ch->period_offset = table_offset(e.song, e.ch, e.cc, semitones);
    e.ch->update_flags |= UPDATE_FREQUENCY;
}

static void portamento_up_tick(const EffectCall& e) { slide_period(e.song, e.ch, -e.cc->porta_up * 4); }
static void portamento_down_tick(const EffectCall& e) { slide_period(e.song, e.ch, e.cc->porta_down * 4); }
static void tone_portamento_tick(const EffectCall& e) { tone_portamento(e.song, e.ch, e.cc); }
static void vibrato_tick(const EffectCall& e) { vibrato(e.song, e.ch, e.cc); }

static void tone_portamento_volume_slide_tick(const EffectCall& e) {
    tone_portamento(e.song, e.ch, e.cc);
    volume_slide(e.song, e.ch, e.cc->volume_slide);
}

static void vibrato_volume_slide_tick(const EffectCall& e) {
    vibrato(e.song, e.ch, e.cc);
    volume_slide(e.song, e.ch, e.cc->volume_slide);
}

static void volume_slide_tick(const EffectCall& e) { volume_slide(e.song, e.ch, e.cc->volume_slide); }
static void tremolo_tick(const EffectCall& e) { tremolo(e.song, e.ch, e.cc); }


static void key_off_tick(const EffectCall& e) {
    if (e.song->tick == e.p) release_key(e.ch, e.instrument);
}

static void tremor_tick(const EffectCall& e) {
    // On for x + 1 ticks, off for y + 1: the counter holds the ticks left of
    // the phase (bit 7 set while on) and runs on from row to row, so a
    // parameter changed mid-phase counts from the next phase on.
    CompleteChannel* cc = e.cc;
    bool on = cc->tremor_position & 0x80;
    int32_t left = (cc->tremor_position & 0x7F) - 1;
    if (left < 0) {
        on = !on;
        left = on ? cc->tremor >> 4 : cc->tremor & 0x0F;
    }
    cc->tremor_position = static_cast<uint8_t>((on ? 0x80 : 0) | left);
    cc->tremor_mute = !on;
    // The tremor has the last word on this tick's volume.
    e.ch->update_flags &= ~UPDATE_VOLUME_SET;
}

static void multi_retrigger_tick(const EffectCall& e) { multi_retrigger_count(e); }

static void panning_slide_tick(const EffectCall& e) {
    uint8_t slide = e.cc->panning_slide;
    if (slide >> 4) slide_panning(e.ch, e.ch->panning + (slide >> 4));
    else slide_panning(e.ch, e.ch->panning - (slide & 0x0F));
}

// E9x strikes the note again every x ticks, and with it the volume envelope
// starts again from its first point; a released key stays released, so
// after a key-off the envelope runs through its sustain and the fadeout
// goes on.
static void retrigger_tick(const EffectCall& e) {
    if (e.y && e.song->tick % e.y == 0) {
        e.ch->update_flags |= UPDATE_TRIGGER;
        restart_volume_envelope(e.cc);
    }
}

static void note_cut_tick(const EffectCall& e) {
    if (e.song->tick == e.y) set_volume(e.ch, 0);
}

// On the delayed tick the tracker reads the cell and then, whatever it
// holds, starts the playing instrument's envelopes and vibrato again with
// the key held: a delayed note-off only silences a note without a volume
// envelope (its volume is already 0); with one the envelope starts over.
static void note_delay_tick(const EffectCall& e) {
    if (e.song->tick != e.y) return;
    read_cell(e.song, e.ch, e.cc, e.cell);
    const Instrument* instrument;
    Sample* sample;
    playing(e.song, e.ch, e.cc, &instrument, &sample);
    hold_key_again(e.ch);
    restart_volume_envelope(e.cc);
    start_auto_vibrato(e.cc, instrument);
}

static void extended_row(const EffectCall& e);
static void extended_tick(const EffectCall& e);

// Worked out when the program is built; an effect left out does nothing
// here (G and H act for the whole song before the channels' ticks:
// global_volume_effect).
static constexpr EffectTable make_effects() {
    EffectTable t = {};
    t.rule[EFFECT_ARPEGGIO] = {nullptr, arpeggio_tick};
    t.rule[EFFECT_PORTAMENTO_UP] = {portamento_up_row, portamento_up_tick};
    t.rule[EFFECT_PORTAMENTO_DOWN] = {portamento_down_row, portamento_down_tick};
    t.rule[EFFECT_TONE_PORTAMENTO] = {tone_portamento_row, tone_portamento_tick};
    t.rule[EFFECT_VIBRATO] = {vibrato_row, vibrato_tick};
    t.rule[EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE] = {volume_slide_row, tone_portamento_volume_slide_tick};
    t.rule[EFFECT_VIBRATO_VOLUME_SLIDE] = {volume_slide_row, vibrato_volume_slide_tick};
    t.rule[EFFECT_TREMOLO] = {tremolo_row, tremolo_tick};
    t.rule[EFFECT_SET_PANNING] = {set_panning_row, nullptr};
    t.rule[EFFECT_SAMPLE_OFFSET] = {sample_offset_row, nullptr};
    t.rule[EFFECT_VOLUME_SLIDE] = {volume_slide_row, volume_slide_tick};
    t.rule[EFFECT_POSITION_JUMP] = {position_jump_row, nullptr};
    t.rule[EFFECT_SET_VOLUME] = {set_volume_row, nullptr};
    t.rule[EFFECT_PATTERN_BREAK] = {pattern_break_row, nullptr};
    t.rule[EFFECT_EXTENDED] = {extended_row, extended_tick};
    t.rule[EFFECT_SPEED_TEMPO] = {speed_tempo_row, nullptr};
    t.rule[EFFECT_KEY_OFF] = {key_off_row, key_off_tick};
    t.rule[EFFECT_ENVELOPE_POSITION] = {envelope_position_row, nullptr};
    t.rule[EFFECT_PANNING_SLIDE] = {panning_slide_row, panning_slide_tick};
    t.rule[EFFECT_MULTI_RETRIGGER] = {multi_retrigger_row, multi_retrigger_tick};
    t.rule[EFFECT_TREMOR] = {tremor_row, tremor_tick};
    t.rule[EFFECT_EXTRA_FINE_PORTAMENTO] = {extra_fine_portamento_row, nullptr};
    return t;
}

// E's effects by its high nibble. E5x acts through the cell's note
// (read_cell); E0x, E8x and EFx do nothing.
static constexpr EffectTable make_extended() {
    EffectTable t = {};
    t.rule[EXTENDED_FINE_PORTAMENTO_UP] = {fine_portamento_up_row, nullptr};
    t.rule[EXTENDED_FINE_PORTAMENTO_DOWN] = {fine_portamento_down_row, nullptr};
    t.rule[EXTENDED_GLISSANDO] = {glissando_row, nullptr};
    t.rule[EXTENDED_VIBRATO_WAVEFORM] = {vibrato_waveform_row, nullptr};
    t.rule[EXTENDED_PATTERN_LOOP] = {pattern_loop_row, nullptr};
    t.rule[EXTENDED_TREMOLO_WAVEFORM] = {tremolo_waveform_row, nullptr};
    t.rule[EXTENDED_RETRIGGER] = {nullptr, retrigger_tick};
    t.rule[EXTENDED_FINE_VOLUME_UP] = {fine_volume_up_row, nullptr};
    t.rule[EXTENDED_FINE_VOLUME_DOWN] = {fine_volume_down_row, nullptr};
    t.rule[EXTENDED_NOTE_CUT] = {note_cut_row, note_cut_tick};
    t.rule[EXTENDED_NOTE_DELAY] = {nullptr, note_delay_tick};
    t.rule[EXTENDED_PATTERN_DELAY] = {pattern_delay_row, nullptr};
    return t;
}

static constexpr EffectTable EFFECTS = make_effects();
static constexpr EffectTable EXTENDED = make_extended();

// The rule an effect plays by: the profile's own function where it has one,
// complete mode's otherwise.
static EffectRule rule_of(const EffectTable& table, const EffectTable* own, int32_t number) {
    EffectRule rule = table.rule[number];
    if (own && own->rule[number].row) rule.row = own->rule[number].row;
    if (own && own->rule[number].tick) rule.tick = own->rule[number].tick;
    return rule;
}

static void extended_row(const EffectCall& e) {
    EffectRule rule = rule_of(EXTENDED, profile_of(e.song)->own_extended, e.x);
    if (rule.row) rule.row(e);
}

static void extended_tick(const EffectCall& e) {
    EffectRule rule = rule_of(EXTENDED, profile_of(e.song)->own_extended, e.x);
    if (rule.tick) rule.tick(e);
}

static EffectCall effect_call(Song* song, ChannelState* ch, CompleteChannel* cc, const PatternCell* cell,
                              const Instrument* instrument, const Sample* sample) {
    uint8_t p = cell->param;
    return EffectCall{song, ch, cc, cell, instrument, sample, p, p >> 4, p & 0x0F};
}

// Tick-0 work of the effect column on a row's first pass.
static void row_effect(const EffectCall& e) {
    if (e.cell->effect >= EFFECT_COUNT) return;
    EffectRule rule = rule_of(EFFECTS, profile_of(e.song)->own_effects, e.cell->effect);
    if (rule.row) rule.row(e);
}

// The volume column on the ticks after tick 0: its slides, vibrato and
// tone portamento.
static void volume_column_tick(Song* song, ChannelState* ch, CompleteChannel* cc, uint8_t volume) {
    VolumeColumn column = volume_column(volume);
    int32_t low = column.value;
    switch (column.command) {
    case VOLUME_SLIDE_DOWN: slide_volume(song, ch, ch->volume - low); break;
    case VOLUME_SLIDE_UP: slide_volume(song, ch, ch->volume + low); break;
    case VOLUME_VIBRATO: vibrato(song, ch, cc); break;
    case VOLUME_VIBRATO_SPEED:
        if (profile_of(song)->quirks.vibrato_speed_vibrates) vibrato(song, ch, cc);
        break;
    case VOLUME_PANNING_LEFT: slide_panning(ch, ch->panning - low); break;
    case VOLUME_PANNING_RIGHT: slide_panning(ch, ch->panning + low); break;
    case VOLUME_TONE_PORTAMENTO: tone_portamento(song, ch, cc); break;
    default: break;
    }
}

// The work of every tick but a row's tick 0 (and, during a pattern delay,
// of the repeated rows' tick 0 as well: a repeat reads no notes and runs the
// slides once more).
static void tick_effect(const EffectCall& e) {
    // Fx beside 3xx or 5xy: both columns slide each tick, but F0 there slides
    // nothing of its own.
    bool idle_f0 = e.cell->volume == 0xF0 && is_tone_portamento(e.cell->effect);
    if (!idle_f0) volume_column_tick(e.song, e.ch, e.cc, e.cell->volume);
    if (e.cell->effect >= EFFECT_COUNT) return;
    EffectRule rule = rule_of(EFFECTS, profile_of(e.song)->own_effects, e.cell->effect);
    if (rule.tick) rule.tick(e);
}

// ---------------------------------------------------------------------------
// The global volume: G sets it on a row's first tick (values above 64 count
// as 64); H slides it on the later ticks (the up nibble wins), H00 using
// the channel's last parameter.

void global_volume_effect(Song* song, CompleteChannel* cc, const PatternCell* cell, bool row_start) {
    if (cell->effect == EFFECT_GLOBAL_VOLUME && row_start) {
        song->global_volume = cell->param > MAX_VOLUME ? MAX_VOLUME : cell->param;
    } else if (cell->effect == EFFECT_GLOBAL_VOLUME_SLIDE) {
        if (row_start) {
            remember(&cc->global_slide, cell->param);
            return;
        }
        int32_t slide = cc->global_slide;
        int32_t g = song->global_volume;
        g = (slide >> 4) ? g + (slide >> 4) : g - (slide & 0x0F);
        song->global_volume = g < 0 ? 0 : g > MAX_VOLUME ? MAX_VOLUME : g;
    }
}

// ---------------------------------------------------------------------------
// A channel's tick

void complete_channel_tick(Song* song, int32_t c, const PatternCell* cell, bool row_start, bool slides) {
    ChannelState* ch = &channel_states[c];
    CompleteChannel* cc = &complete_channels[c];
    // The volume is pushed on every tick: the envelope, the fadeout and the
    // global volume (set by any channel) all move it.
    ch->update_flags = UPDATE_VOLUME;
    // A move of the global volume reaches every voice over the short ramps.
    if (complete_song.global_volume_moved) ch->update_flags |= UPDATE_FAST_RAMP;
    ch->period_offset = 0;
    cc->tremolo_delta = 0;
    if (row_start) {
        // A delayed note waits for its tick: nothing of the cell is read now.
        if (!is_note_delay(cell)) read_cell(song, ch, cc, cell);
        ch->update_flags |= UPDATE_FREQUENCY | UPDATE_VOLUME;
        // With the glissando on, a tone portamento row plays the table's
        // semitone from its first tick, not the period slid to.
        if (cc->glissando && has_tone_portamento(cell) && ch->period && !(ch->update_flags & UPDATE_TRIGGER)) {
            ch->period_offset = table_offset(song, ch, cc, 0);
        }
    }
    const Instrument* instrument;
    Sample* sample;
    playing(song, ch, cc, &instrument, &sample);
    EffectCall call = effect_call(song, ch, cc, cell, instrument, sample);
    const PlaybackProfile* profile = profile_of(song);
    if (row_start) {
        row_effect(call);
        // A vibrato plays its wave on the row's first tick too, at the
        // position reached (0 after a new note restarts it) and with the
        // row's own depth, without moving on. The tremolo likewise.
        if (!profile->quirks.waves_wait_for_second_tick) {
            if (has_vibrato(song, cell) && ch->period) ch->period_offset = vibrato_offset(song, cc);
            if (cell->effect == EFFECT_TREMOLO) cc->tremolo_delta = tremolo_offset(song, cc);
        }
        if (profile->channel_effects_done) profile->channel_effects_done(song, c, cell, sample, true);
    } else if (slides) {
        tick_effect(call);
        if (profile->channel_effects_done) profile->channel_effects_done(song, c, cell, sample, false);
    }
    playing(song, ch, cc, &instrument, &sample);
    step_envelopes(ch, cc, instrument);
    auto_vibrato(song, ch, cc, instrument);
    // The tremolo and the tremor change the volume played this tick, not the
    // channel's.
    int32_t volume = ch->volume;
    if (cc->tremolo_delta && !(volume == 0 && profile->quirks.tremolo_silent_at_zero)) {
        int32_t played = volume + cc->tremolo_delta;
        ch->volume = played < 0 ? 0 : played > MAX_VOLUME ? MAX_VOLUME : played;
    }
    // The tremor's silence lasts past its rows until the channel's volume is
    // set again (a volume command, a slide, an instrument).
    if (ch->update_flags & UPDATE_VOLUME_SET) cc->tremor_mute = false;
    if (cc->tremor_mute) ch->volume = 0;
    voice_update(ch, sample, song);
    ch->volume = volume;
}
