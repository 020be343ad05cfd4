// cell.cpp - what both playback modes read alike from a pattern cell and
// work out alike for a pitch: whether a cell holds a note, the period of a
// note, the volume column's commands, the tone portamento test, speed and
// tempo, an instrument's start, and which instrument and sample a channel
// plays.
//
// It relies on the song model alone (music.h) and on the rate the voices
// are mixed at (mix_rate, the mixer's); it calls nothing else of the player.
#include <cmath>

#include "music/cell.h"
#include "music/mixer.h"

// Songs without linear frequencies: the period of C-4 (finetune 0) in the
// Amiga table scaled by four, which plays at 14317056 / 1712 Hz.
static const double AMIGA_MIDDLE_PERIOD = 1712.0;
static const int32_t AMIGA_MIDDLE_NOTE = 48;

// Cells with notes 98 to 254 hold no playable note; only 1..96 start one.
bool is_note(uint8_t note) { return note >= 1 && note <= 96; }

bool is_tone_portamento(uint8_t effect) {
    return effect == EFFECT_TONE_PORTAMENTO || effect == EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE;
}

bool linear_frequencies(const Song* song) { return (song->flags & SONG_LINEAR_FREQUENCIES) != 0; }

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

int32_t note_period(const Song* song, int32_t real_note, int32_t finetune) {
    if (linear_frequencies(song)) return LINEAR_TOP_PERIOD - PERIOD_PER_SEMITONE * real_note - finetune / 2;
    return amiga_period(real_note, finetune);
}

int32_t period_shift(const Song* song, int32_t delta) { return linear_frequencies(song) ? -delta : delta; }

VolumeColumn volume_column(uint8_t volume) {
    uint8_t low = volume & 0x0F;
    if (volume >= 0x10 && volume <= 0x50) return VolumeColumn{VOLUME_SET, static_cast<uint8_t>(volume - 0x10)};
    // 0x51 to 0x5F and the empty column (below 0x10) do nothing.
    static const uint8_t BY_HIGH_NIBBLE[16] = {
        VOLUME_NONE,           VOLUME_NONE,     VOLUME_NONE,           VOLUME_NONE,
        VOLUME_NONE,           VOLUME_NONE,     VOLUME_SLIDE_DOWN,     VOLUME_SLIDE_UP,
        VOLUME_FINE_DOWN,      VOLUME_FINE_UP,  VOLUME_VIBRATO_SPEED,  VOLUME_VIBRATO,
        VOLUME_SET_PANNING,    VOLUME_PANNING_LEFT, VOLUME_PANNING_RIGHT, VOLUME_TONE_PORTAMENTO};
    return VolumeColumn{BY_HIGH_NIBBLE[volume >> 4], low};
}

// F: values below the lowest tempo set the speed, the others the tempo.
void set_speed_or_tempo(Song* song, uint8_t param) {
    if (param < LOWEST_TEMPO) song->speed = param;
    else song_set_bpm(song, param);
}

void song_set_bpm(Song* song, int32_t bpm) {
    if (bpm < 1) bpm = LOWEST_TEMPO;
    song->bpm = bpm;
    double frames = static_cast<double>(1000.0f) / (bpm * static_cast<double>(0.4f)) * mix_rate *
                    static_cast<double>(0.001f);
    song->samples_per_tick = static_cast<int32_t>(frames);
    // A tick always lasts at least one frame, so the fill always moves on.
    if (song->samples_per_tick < 1) song->samples_per_tick = 1;
}

// An instrument in the cell resets the channel from the sample: volume,
// panning, the key, the fadeout and the panning envelope.
void start_instrument(ChannelState* channel, const Sample* sample) {
    channel->volume = sample->volume;
    channel->panning = sample->panning;
    channel->key_volume = 64;
    hold_key_again(channel);
    channel->update_flags |= UPDATE_VOLUME | UPDATE_PANNING;
}

void hold_key_again(ChannelState* channel) {
    channel->pan_value = 32;
    channel->pan_point = 0;
    channel->pan_tick = 0;
    channel->pan_slope = 0;
    channel->pan_done = 0;
    channel->key_off = 0;
    channel->fadeout_volume = 65536;
}

void resolve_channel(const Song* song, const ChannelState* channel, const Instrument** instrument, Sample** sample) {
    if (channel->instrument >= song->instrument_count) {
        *instrument = &silent_instrument;
        *sample = &silent_sample;
        return;
    }
    *instrument = &song->instruments[channel->instrument];
    // The default mode plays an instrument's first DEFAULT_MODE_SAMPLES
    // samples, complete mode all there are.
    int32_t slots = song->mode == PLAY_DEFAULT ? static_cast<int32_t>(DEFAULT_MODE_SAMPLES) : MAX_SAMPLES;
    int32_t slot = channel->note < 96 ? (*instrument)->keymap[channel->note] : slots;
    *sample = slot < slots ? (*instrument)->samples[slot] : &silent_sample;
}

const PatternCell* current_row(const Song* song) {
    const Pattern* pattern = &song->patterns[song->order_table[song->order]];
    return &pattern->cells[song->row * song->channel_count];
}
