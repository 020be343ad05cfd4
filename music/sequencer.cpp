// sequencer.cpp - the default profile's rows and ticks: the song turned
// into per-channel playing state, one tick at a time.
//
// Tick 0 of a row moves to the pending position and reads the row's cells:
// notes, instruments, the volume column and the tick-0 effects (sample
// offset, set volume, speed or tempo, key-off). The later ticks apply the
// volume and panning slides and the arpeggio. On every tick each channel's
// panning envelope moves on and the voice update pushes the changes into the
// channel's mixer voice. Every other effect is read with its cell and ignored.
//
// The default profile (profile_default.cpp) runs default_tick as the song's
// tick. The sequencer reads cells and pitches through cell.cpp, steps the
// panning envelope (envelope.cpp) and hands each channel's changes to the
// voice update (voice.cpp); it never calls the render: the render asks it
// for ticks.
#include "music/sequencer.h"
#include "music/cell.h"
#include "music/envelope.h"
#include "music/mixer.h"
#include "music/voice.h"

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

// On tick 0 the fine slides (8x, 9x) and the plain ones (6x, 7x) both move
// the volume once; a tone portamento (Fx) keeps the note from starting.
void apply_volume_column(ChannelState* channel, uint8_t v) {
    VolumeColumn column = volume_column(v);
    int32_t low = column.value;
    switch (column.command) {
    case VOLUME_SET:
        channel->volume = column.value;
        channel->update_flags |= UPDATE_VOLUME;
        break;
    case VOLUME_SLIDE_DOWN:
    case VOLUME_FINE_DOWN: slide_volume_down(channel, low); break;
    case VOLUME_SLIDE_UP:
    case VOLUME_FINE_UP: slide_volume_up(channel, low); break;
    case VOLUME_SET_PANNING:
        channel->panning = low * 16;
        channel->update_flags |= UPDATE_PANNING;
        break;
    case VOLUME_PANNING_LEFT: slide_panning(channel, -low); break;
    case VOLUME_PANNING_RIGHT: slide_panning(channel, low); break;
    case VOLUME_TONE_PORTAMENTO: channel->update_flags &= ~UPDATE_TRIGGER; break;
    default: break;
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
    case EFFECT_SPEED_TEMPO: set_speed_or_tempo(song, cell->param); break;
    default:
        break;
    }
}

// The song's channels the default mode plays: the first
// DEFAULT_MODE_CHANNELS (the others stay silent).
static int32_t default_channels(const Song* song) {
    return song->channel_count < DEFAULT_MODE_CHANNELS ? song->channel_count : static_cast<int32_t>(DEFAULT_MODE_CHANNELS);
}

static void row_channel(Song* song, ChannelState* channel, const PatternCell* cell) {
    bool portamento = is_tone_portamento(cell->effect);
    bool note = is_note(cell->note);
    // An instrument number past DEFAULT_MODE_INSTRUMENTS is none.
    uint8_t instrument_number = cell->instrument <= DEFAULT_MODE_INSTRUMENTS ? cell->instrument : 0;
    if (instrument_number && !portamento) channel->instrument = static_cast<uint8_t>(instrument_number - 1);
    if (note && !portamento) channel->note = static_cast<uint8_t>(cell->note - 1);
    const Instrument* instrument;
    Sample* sample;
    resolve_channel(song, channel, &instrument, &sample);
    channel->update_flags = 0;

    if (note) {
        uint8_t real_note = static_cast<uint8_t>(cell->note - 1 + sample->relative_note);
        channel->target_period = note_period(song, real_note, sample->finetune);
        if (!portamento) channel->period = channel->target_period;
        channel->update_flags = UPDATE_TRIGGER;
    }
    channel->period_offset = 0;
    channel->update_flags |= UPDATE_FREQUENCY | UPDATE_VOLUME;
    if (instrument_number) start_instrument(channel, sample);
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
    for (int32_t c = 0; c < default_channels(song); c++) row_channel(song, &channel_states[c], &cells[c]);
}

static void tick_channel(Song* song, ChannelState* channel, const PatternCell* cell) {
    const Instrument* instrument;
    Sample* sample;
    resolve_channel(song, channel, &instrument, &sample);
    channel->period_offset = 0;
    channel->update_flags = 0;
    step_panning_envelope(channel, instrument);
    fade_out(channel, instrument);

    // The later ticks move the volume and the panning by the column's plain slides.
    VolumeColumn column = volume_column(cell->volume);
    int32_t low = column.value;
    switch (column.command) {
    case VOLUME_SLIDE_DOWN: slide_volume_down(channel, low); break;
    case VOLUME_SLIDE_UP: slide_volume_up(channel, low); break;
    case VOLUME_PANNING_LEFT: slide_panning(channel, -low); break;
    case VOLUME_PANNING_RIGHT: slide_panning(channel, low); break;
    default: break;
    }

    if (cell->effect == EFFECT_ARPEGGIO && cell->param) {
        int32_t t = song->tick % 3;
        int32_t semitones = t == 1 ? cell->param >> 4 : t == 2 ? cell->param & 0x0F : 0;
        if (semitones) {
            if (linear_frequencies(song)) channel->period_offset = semitones * PERIOD_PER_SEMITONE;
            else channel->period_offset = amiga_offset(channel->period, semitones);
        }
        channel->update_flags |= UPDATE_FREQUENCY;
    }
    voice_update(channel, sample, song);
}

void process_tick(Song* song) {
    const PatternCell* cells = current_row(song);
    for (int32_t c = 0; c < default_channels(song); c++) tick_channel(song, &channel_states[c], &cells[c]);
}

void default_tick(Song* song) {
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
