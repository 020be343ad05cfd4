// sequencer.cpp - turns the song into per-channel playing state, one tick at
// a time.
//
// Tick 0 of a row moves to the pending position and reads the row's cells:
// notes, instruments, the volume column and the tick-0 effects (sample
// offset, set volume, speed or tempo, key-off). The later ticks apply the
// volume and panning slides and the arpeggio. On every tick each channel's
// panning envelope moves on and the voice update pushes the changes into the
// channel's mixer voice. Every other effect is read with its cell and ignored.
//
// The tempo sets how many output frames a tick lasts; the sequencer alone,
// run without mixing, also gives the song's length up to its first loop.
#include <cmath>

#include "music/internal.h"

enum {
    EFFECT_ARPEGGIO = 0,
    EFFECT_PORTAMENTO = 3,
    EFFECT_PORTAMENTO_VOLUME_SLIDE = 5,
    EFFECT_SAMPLE_OFFSET = 9,
    EFFECT_SET_VOLUME = 12,
    EFFECT_SPEED_TEMPO = 15,
    EFFECT_KEY_OFF = 20,
};

// Songs without linear frequencies: the period of C-4 (finetune 0) in the
// Amiga table scaled by four, which plays at 14317056 / 1712 Hz.
static const double AMIGA_MIDDLE_PERIOD = 1712.0;
static const int32_t AMIGA_MIDDLE_NOTE = 48;

// Cells with notes 98 to 254 hold no playable note; only 1..96 start one.
static bool is_note(uint8_t note) { return note >= 1 && note <= 96; }

// The Amiga-style period of a note: halves with every octave up, with the
// finetune in 1/128 semitone steps, so that 14317056 / period gives the same
// pitch the linear table gives.
int32_t amiga_period(int32_t real_note, int32_t finetune) {
    double octaves = (AMIGA_MIDDLE_NOTE - real_note) / 12.0 - finetune / 1536.0;
    int32_t period = static_cast<int32_t>(std::lround(AMIGA_MIDDLE_PERIOD * std::exp2(octaves)));
    return period < 1 ? 1 : period;
}

// The arpeggio offset in the Amiga table: the period shrinks by the interval.
int32_t amiga_offset(int32_t period, int32_t semitones) {
    return static_cast<int32_t>(std::lround(period * std::exp2(-semitones / 12.0))) - period;
}

void resolve_channel(const Song* song, const ChannelState* channel, const Instrument** instrument, Sample** sample) {
    if (channel->instrument >= song->instrument_count) {
        *instrument = &silent_instrument;
        *sample = &silent_sample;
        return;
    }
    *instrument = &song->instruments[channel->instrument];
    int32_t slot = channel->note < 96 ? (*instrument)->keymap[channel->note] : static_cast<int32_t>(MAX_SAMPLES);
    *sample = slot < MAX_SAMPLES ? (*instrument)->samples[slot] : &silent_sample;
}

const PatternCell* current_row(const Song* song) {
    const Pattern* pattern = &song->patterns[song->order_table[song->order]];
    return &pattern->cells[song->row * song->channel_count];
}

static void step_panning_envelope(ChannelState* channel, const Instrument* instrument) {
    if (!(instrument->panning_envelope_flags & ENVELOPE_ON) || channel->pan_done) return;
    envelope_step(channel, panning_envelope_of(instrument), panning_walk_of(channel), UPDATE_PANNING);
}

static void fade_out(ChannelState* channel, const Instrument* instrument) {
    if (!channel->key_off) return;
    channel->fadeout_volume -= instrument->fadeout;
    if (channel->fadeout_volume < 0) channel->fadeout_volume = 0;
    channel->update_flags |= UPDATE_VOLUME;
}

// Slides stop at 0 going down and at 64 going up; a volume above 64 (set by
// effect C) slides down from where it is.
static void slide_volume_down(ChannelState* channel, int32_t amount) {
    channel->volume -= amount;
    if (channel->volume < 0) channel->volume = 0;
    channel->update_flags |= UPDATE_VOLUME;
}

static void slide_volume_up(ChannelState* channel, int32_t amount) {
    channel->volume += amount;
    if (channel->volume > 64) channel->volume = 64;
    channel->update_flags |= UPDATE_VOLUME;
}

static void slide_panning(ChannelState* channel, int32_t amount) {
    channel->panning += amount;
    channel->update_flags |= UPDATE_PANNING;
}

void start_instrument(ChannelState* channel, const Sample* sample) {
    channel->volume = sample->volume;
    channel->panning = sample->panning;
    channel->key_volume = 64;
    channel->pan_value = 32;
    channel->pan_point = 0;
    channel->pan_tick = 0;
    channel->pan_slope = 0;
    channel->pan_done = 0;
    channel->key_off = 0;
    channel->fadeout_volume = 65536;
    channel->update_flags |= UPDATE_VOLUME | UPDATE_PANNING;
}

void apply_volume_column(ChannelState* channel, uint8_t v) {
    int32_t low = v & 0x0F;
    if (v >= 0x10 && v <= 0x50) {
        channel->volume = v - 0x10;
        channel->update_flags |= UPDATE_VOLUME;
    } else if ((v >= 0x60 && v <= 0x6F) || (v >= 0x80 && v <= 0x8F)) {
        slide_volume_down(channel, low);
    } else if ((v >= 0x70 && v <= 0x7F) || (v >= 0x90 && v <= 0x9F)) {
        slide_volume_up(channel, low);
    } else if (v >= 0xC0 && v <= 0xCF) {
        channel->panning = low * 16;
        channel->update_flags |= UPDATE_PANNING;
    } else if (v >= 0xD0 && v <= 0xDF) {
        slide_panning(channel, -low);
    } else if (v >= 0xE0 && v <= 0xEF) {
        slide_panning(channel, low);
    } else if (v >= 0xF0) {
        channel->update_flags &= ~UPDATE_TRIGGER;
    }
}

static void apply_tick0_effect(Song* song, ChannelState* channel, const PatternCell* cell, const Sample* sample) {
    switch (cell->effect) {
    case EFFECT_SAMPLE_OFFSET: {
        if (cell->param) channel->offset_memory = cell->param;
        uint32_t offset = static_cast<uint32_t>(channel->offset_memory) * 256;
        if (offset < sample->loop_start + sample->loop_length) {
            channel->mix_channel->start_offset = static_cast<int32_t>(offset);
        } else {
            channel->update_flags &= ~UPDATE_TRIGGER;
            channel->update_flags |= UPDATE_REWIND;
        }
        break;
    }
    case EFFECT_SET_VOLUME:
        channel->volume = cell->param;
        channel->update_flags |= UPDATE_VOLUME;
        break;
    case EFFECT_SPEED_TEMPO:
        if (cell->param < LOWEST_TEMPO) song->speed = cell->param;
        else song_set_bpm(song, cell->param);
        break;
    default:
        break;
    }
}

static void row_channel(Song* song, ChannelState* channel, const PatternCell* cell) {
    bool portamento = cell->effect == EFFECT_PORTAMENTO || cell->effect == EFFECT_PORTAMENTO_VOLUME_SLIDE;
    bool note = is_note(cell->note);
    if (cell->instrument && !portamento) channel->instrument = static_cast<uint8_t>(cell->instrument - 1);
    if (note && !portamento) channel->note = static_cast<uint8_t>(cell->note - 1);
    const Instrument* instrument;
    Sample* sample;
    resolve_channel(song, channel, &instrument, &sample);
    channel->update_flags = 0;

    if (note) {
        uint8_t real_note = static_cast<uint8_t>(cell->note - 1 + sample->relative_note);
        if (song->flags & SONG_LINEAR_FREQUENCIES) {
            channel->target_period = LINEAR_TOP_PERIOD - PERIOD_PER_SEMITONE * real_note - sample->finetune / 2;
        } else {
            channel->target_period = amiga_period(real_note, sample->finetune);
        }
        if (!portamento) channel->period = channel->target_period;
        channel->update_flags = UPDATE_TRIGGER;
    }
    channel->period_offset = 0;
    channel->update_flags |= UPDATE_FREQUENCY | UPDATE_VOLUME;
    if (cell->instrument) start_instrument(channel, sample);
    if (cell->volume) apply_volume_column(channel, cell->volume);
    if (cell->note == NOTE_KEY_OFF || cell->effect == EFFECT_KEY_OFF) channel->key_off = 1;
    if (channel->key_off) channel->key_volume = 0;
    step_panning_envelope(channel, instrument);
    fade_out(channel, instrument);
    apply_tick0_effect(song, channel, cell, sample);
    voice_update(channel, sample, song);
}

void process_row(Song* song) {
    song->next_row = -1;
    song->next_order = -1;
    const PatternCell* cells = current_row(song);
    for (int32_t c = 0; c < song->channel_count; c++) row_channel(song, &channel_states[c], &cells[c]);
}

static void tick_channel(Song* song, ChannelState* channel, const PatternCell* cell) {
    const Instrument* instrument;
    Sample* sample;
    resolve_channel(song, channel, &instrument, &sample);
    channel->period_offset = 0;
    channel->update_flags = 0;
    step_panning_envelope(channel, instrument);
    fade_out(channel, instrument);

    uint8_t v = cell->volume;
    int32_t low = v & 0x0F;
    if (v >= 0x60 && v <= 0x6F) slide_volume_down(channel, low);
    else if (v >= 0x70 && v <= 0x7F) slide_volume_up(channel, low);
    else if (v >= 0xD0 && v <= 0xDF) slide_panning(channel, -low);
    else if (v >= 0xE0 && v <= 0xEF) slide_panning(channel, low);

    if (cell->effect == EFFECT_ARPEGGIO && cell->param) {
        int32_t t = song->tick % 3;
        int32_t semitones = t == 1 ? cell->param >> 4 : t == 2 ? cell->param & 0x0F : 0;
        if (semitones) {
            if (song->flags & SONG_LINEAR_FREQUENCIES) channel->period_offset = semitones * PERIOD_PER_SEMITONE;
            else channel->period_offset = amiga_offset(channel->period, semitones);
        }
        channel->update_flags |= UPDATE_FREQUENCY;
    }
    voice_update(channel, sample, song);
}

void process_tick(Song* song) {
    const PatternCell* cells = current_row(song);
    for (int32_t c = 0; c < song->channel_count; c++) tick_channel(song, &channel_states[c], &cells[c]);
}

void song_tick(Song* song) {
    if (song->mode == PLAY_COMPLETE) {
        complete_tick(song);
        return;
    }
    if (song->tick == 0) {
        if (song->next_order >= 0) {
            // Leaving the last order for the restart position.
            if (song->order + 1 >= song->song_length) song->restart_count++;
            song->order = song->next_order;
        }
        if (song->next_row >= 0) song->row = song->next_row;
        process_row(song);
        song->next_row = song->row + 1;
        if (song->next_row >= song->patterns[song->order_table[song->order]].rows) {
            song->next_order = song->order + 1;
            if (song->next_order >= song->song_length) song->next_order = song->restart_position;
            song->next_row = 0;
        }
    } else {
        process_tick(song);
    }
    song->tick += 1;
    if (song->tick >= song->speed) song->tick = 0;
}

// ---------------------------------------------------------------------------
// Tempo, the song's start and its length

void song_set_bpm(Song* song, int32_t bpm) {
    if (bpm < 1) bpm = LOWEST_TEMPO;
    song->bpm = bpm;
    double frames = static_cast<double>(1000.0f) / (bpm * static_cast<double>(0.4f)) * mix_rate *
                    static_cast<double>(0.001f);
    song->samples_per_tick = static_cast<int32_t>(frames);
    // A tick always lasts at least one frame, so the fill always moves on.
    if (song->samples_per_tick < 1) song->samples_per_tick = 1;
}

void song_rewind(Song* song) {
    song->speed = song->default_speed;
    song->global_volume = song->initial_global_volume;
    song->next_row = -1;
    song->next_order = -1;
    song->row = 0;
    song->order = 0;
    song->tick = 0;
    song->samples_left_in_tick = 0;
    song->restart_count = 0;
    // The mode asked for is fixed here, when the song starts playing.
    song->mode = song->play_mode == PLAY_COMPLETE ? PLAY_COMPLETE : PLAY_DEFAULT;
    complete_reset(song);
    song_set_bpm(song, song->default_bpm);
    // A new song never finds voices still pointing at another song's samples.
    mixer_reset_voices();
    channel_states_reset(song);
}

int64_t song_frames_until_loop(Song* song, int64_t limit) {
    if (!song) return -1;
    song_stop(song);
    if (!music_output_is_open()) return -1;
    song_rewind(song);
    // The ticks fall where the block fill puts them: tick n starts after the
    // frames of ticks 0 to n - 1, each as long as samples_per_tick right
    // after it ran. The order and row the sequencer moves to depend on the
    // pattern data alone, never on what the mixer does with the voices.
    int64_t frames = 0;
    int32_t restarts = song->restart_count;
    while (frames < limit) {
        song_tick(song);
        if (song->restart_count > restarts) break;
        frames += song->samples_per_tick;
    }
    // The next play starts from silence again.
    song_rewind(song);
    return frames < limit ? frames : limit;
}
