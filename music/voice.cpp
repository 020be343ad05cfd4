// voice.cpp - pushes a channel's changes of this tick into its mixer voice.
//
// Only what the channel's update flags name is recomputed: a trigger starts
// the sample (moving the channel to its partner voice while the old note
// still sounds, so it fades out on its own), then the volume, the panning,
// the pitch, and a rewind to the sample start.
#include <cmath>
#include <cstring>

#include "music/internal.h"

// Each channel owns the voice of its own number and the one MAX_CHANNELS above it.
static const int32_t PARTNER_DISTANCE = MAX_CHANNELS;
static const int64_t LOWEST_FREQUENCY = 100;
static const int64_t AMIGA_CLOCK = 14317056;

// Moves the channel onto the partner of its sounding voice; the old voice
// keeps playing towards silence.
static MixChannel* move_to_partner(ChannelState* channel) {
    MixChannel* voice = channel->mix_channel;
    int32_t partner_index = voice->index < PARTNER_DISTANCE ? voice->index + PARTNER_DISTANCE
                                                            : voice->index - PARTNER_DISTANCE;
    MixChannel* partner = &mix_channels[partner_index];
    *partner = *voice;
    partner->index = partner_index;
    voice->volume = 0;
    voice->left_volume = 0;
    voice->right_volume = 0;
    channel->mix_channel = partner;
    return partner;
}

static void trigger(ChannelState* channel, Sample* sample) {
    MixChannel* voice = channel->mix_channel;
    if (voice->sample) voice = move_to_partner(channel);
    voice->sample = sample;
    uint32_t loop_end = sample->loop_start + sample->loop_length;
    if (static_cast<uint32_t>(voice->start_offset) >= loop_end) voice->start_offset = 0;
    voice->position = voice->start_offset;
    voice->position_frac = 0;
    voice->direction = DIRECTION_FORWARD;
    voice->start_offset = 0;
    voice->current_left = 0;
    voice->current_right = 0;
    voice->ramp_remaining = 0;
}

static void set_volume(const ChannelState* channel, const Song* song) {
    MixChannel* voice = channel->mix_channel;
    int64_t product = static_cast<int64_t>(channel->volume) * channel->key_volume * channel->fadeout_volume *
                      song->global_volume * 255;
    int32_t volume = static_cast<int32_t>(product / (static_cast<int64_t>(1) << 35));
    voice->volume = volume;
    voice->left_volume = volume * voice->panning / 255;
    voice->right_volume = volume * (255 - voice->panning) / 255;
}

static void set_panning(const ChannelState* channel) {
    MixChannel* voice = channel->mix_channel;
    int32_t pan = channel->panning;
    int32_t distance = pan > 128 ? pan - 128 : 128 - pan;
    int32_t p = pan + (128 - distance) / 32 * (channel->pan_value - 32);
    if (p < 0) p = 0;
    if (p > 255) p = 255;
    voice->panning = p;
    voice->left_volume = voice->volume * p / 255;
    voice->right_volume = voice->volume * (255 - p) / 255;
}

static void set_frequency(const ChannelState* channel, const Song* song) {
    MixChannel* voice = channel->mix_channel;
    int64_t frequency;
    if (song->flags & SONG_LINEAR_FREQUENCIES) {
        const double k = 1.0f / 768.0f;
        double exponent = static_cast<double>(4608 - channel->period + channel->period_offset) * k;
        frequency = static_cast<int64_t>(8363.0 * std::exp2(exponent));
    } else {
        frequency = AMIGA_CLOCK / (channel->period + channel->period_offset);
    }
    if (frequency < LOWEST_FREQUENCY) frequency = LOWEST_FREQUENCY;
    voice->increment = static_cast<int32_t>(frequency / mix_rate);
    voice->increment_frac = static_cast<uint32_t>(((frequency % mix_rate) << 32) / mix_rate);
}

// Back to the sample start, and forward from there: a voice caught moving
// backward in a ping-pong loop would otherwise walk off the front of the data.
static void rewind_voice(const ChannelState* channel) {
    MixChannel* voice = channel->mix_channel;
    voice->position = 0;
    voice->position_frac = 0;
    voice->start_offset = 0;
    voice->direction = DIRECTION_FORWARD;
}

void voice_update(ChannelState* channel, Sample* sample, const Song* song) {
    if (channel->period + channel->period_offset == 0) channel->update_flags &= ~UPDATE_FREQUENCY;
    uint8_t flags = channel->update_flags;
    if (flags & UPDATE_TRIGGER) trigger(channel, sample);
    if (flags & UPDATE_VOLUME) set_volume(channel, song);
    if (flags & UPDATE_PANNING) set_panning(channel);
    if (flags & UPDATE_FREQUENCY) set_frequency(channel, song);
    if (flags & UPDATE_REWIND) rewind_voice(channel);
}
