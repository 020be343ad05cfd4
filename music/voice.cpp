// voice.cpp - pushes a channel's changes of this tick into its mixer voice.
//
// Only what the channel's update flags name is recomputed: a trigger starts
// the sample (moving the channel to its partner voice while the old note
// still sounds, so it fades out on its own), then the volume, the panning,
// the pitch, and a rewind to the sample start. How the volume splits
// between the sides, how the panning envelope moves the panning and the
// Amiga clock are the song's mix law, its profile's (profile.h), chosen when
// the song starts. Complete mode also asks here for a note to end (its voice
// letting the sample go) and for a trigger from a sample offset, and its mix
// laws time the voices' volume ramps (a slide over the tick, a set or a
// note's start over a short ramp).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "music/voice.h"
#include "music/mixer.h"

// Each channel owns the voice of its own number and the one MAX_CHANNELS above it.
static const int32_t PARTNER_DISTANCE = MAX_CHANNELS;
static const int64_t LOWEST_FREQUENCY = 100;

const MixLaw DEFAULT_MIX_LAW = {PANNING_PLAIN, false, 14317056, false, 32768, nullptr, false, 0, 0};

static const MixLaw& law_of(const Song* song) { return song->mix_law ? *song->mix_law : DEFAULT_MIX_LAW; }

// The root panning law is the format's tracker's: panning 0 is the left
// side, 255 the right, and each side's gain is the square root of its share,
// sqrt((256 - p) / 256) on the left and sqrt(p / 256) on the right (so the
// middle plays each side at 0.707, and 255 still leaks 1/16 to the left).
// The gains in 16.16, floor(sqrt(i * 2^24)), are worked out in integers so
// every system gets the same voice volumes.
static constexpr uint32_t root_gain_of(int32_t share) {
    uint64_t square = static_cast<uint64_t>(share) << 24;
    uint64_t root = 0;
    for (uint64_t bit = static_cast<uint64_t>(1) << 30; bit; bit >>= 1) {
        if ((root + bit) * (root + bit) <= square) root += bit;
    }
    return static_cast<uint32_t>(root);
}

// Worked out once, when the program is built: the volumes change on most
// ticks of most channels.
struct RootGains {
    uint32_t gain[257];
};
static constexpr RootGains make_root_gains() {
    RootGains gains = {};
    for (int32_t share = 0; share <= 256; share++) gains.gain[share] = root_gain_of(share);
    return gains;
}
static constexpr RootGains root_gains = make_root_gains();
static_assert(root_gains.gain[256] == 1u << 16 && root_gains.gain[64] == 1u << 15);

// The panning's share of a side, 0 to 256.
static uint32_t root_gain(int32_t share) { return root_gains.gain[share]; }

static void split_volume(MixChannel* voice, const MixLaw& law) {
    int32_t p = voice->panning;
    if (law.panning == PANNING_ROOT) {
        int64_t half = law.rounded_sides ? 1 << 15 : 0;
        voice->left_volume = static_cast<int32_t>((static_cast<int64_t>(voice->volume) * root_gain(256 - p) + half) >> 16);
        voice->right_volume = static_cast<int32_t>((static_cast<int64_t>(voice->volume) * root_gain(p) + half) >> 16);
    } else if (law.panning == PANNING_LINEAR || law.panning == PANNING_SOFT) {
        int32_t half = law.rounded_sides ? 128 : 0, soft = law.panning == PANNING_SOFT;
        voice->left_volume = (voice->volume * std::min((256 - p) << soft, 256) + half) / 256;
        voice->right_volume = (voice->volume * std::min(p << soft, 256) + half) / 256;
    } else {
        voice->left_volume = voice->volume * p / 255;
        voice->right_volume = voice->volume * (255 - p) / 255;
    }
}

// A short ramp of a law that times its ramps, in frames at the mixing rate
// (rounded to the nearest, halves up).
static bool times_ramps(const MixLaw& law) { return law.fast_rise_microseconds || law.fast_fall_microseconds; }

static int32_t fast_ramp_frames(int32_t microseconds) {
    int64_t frames = (static_cast<int64_t>(mix_rate) * microseconds + 500000) / 1000000;
    return frames < 1 ? 1 : static_cast<int32_t>(frames);
}

// Where the law times its ramps: how long the ramp to the voice's new
// targets lasts. A sounding voice slid to another sounding level moves over
// the tick; anything else over a short ramp, the rising one where either
// side rises. The levels before are those the voice has reached, which at a
// tick's start is where the last tick's ramp ended.
static void time_ramp(MixChannel* voice, uint16_t flags, const Song* song, const MixLaw& law) {
    int32_t left_before = voice->current_left >> 8;
    int32_t right_before = voice->current_right >> 8;
    bool sounded = voice->current_left != 0 || voice->current_right != 0;
    bool sounds = voice->left_volume != 0 || voice->right_volume != 0;
    if (sounded && sounds && !(flags & (UPDATE_TRIGGER | UPDATE_FAST_RAMP))) {
        voice->ramp_frames = song->samples_per_tick;
    } else {
        bool rises = voice->left_volume > left_before || voice->right_volume > right_before;
        voice->ramp_frames = fast_ramp_frames(rises ? law.fast_rise_microseconds : law.fast_fall_microseconds);
    }
}

// Moves the channel onto the partner of its sounding voice; the old voice
// keeps playing towards silence (over the short falling ramp, where the law
// times its ramps).
static MixChannel* move_to_partner(ChannelState* channel, const MixLaw& law) {
    MixChannel* voice = channel->mix_channel;
    int32_t partner_index = voice->index < PARTNER_DISTANCE ? voice->index + PARTNER_DISTANCE
                                                            : voice->index - PARTNER_DISTANCE;
    MixChannel* partner = &mix_channels[partner_index];
    *partner = *voice;
    partner->index = partner_index;
    voice->volume = 0;
    voice->left_volume = 0;
    voice->right_volume = 0;
    voice->released = true;
    if (times_ramps(law)) voice->ramp_frames = fast_ramp_frames(law.fast_fall_microseconds);
    channel->mix_channel = partner;
    return partner;
}

static void trigger(ChannelState* channel, Sample* sample, const MixLaw& law) {
    MixChannel* voice = channel->mix_channel;
    if (voice->sample) voice = move_to_partner(channel, law);
    voice->sample = sample;
    voice->pending_sample = nullptr;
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

int32_t mix_law_amplification(const MixLaw& law, int32_t channels) {
    if (!law.amplification_by_channels) return law.amplification;
    if (channels < 0) channels = 0;
    if (channels >= AMPLIFIED_CHANNEL_COUNTS) channels = AMPLIFIED_CHANNEL_COUNTS - 1;
    return law.amplification_by_channels[channels];
}

// The voice's volume on the mixer's scale, where 255 plays the sample at its
// own level: the product of the channel's volume (0 to 64), the key volume
// (0 to 64), the fadeout (0 to 65536) and the global volume (0 to 64) is
// 255 x 2^34 at the full of each, and the amplification in 16.16 scales
// that, rounded down (32768 makes it 127 at the full of each): a voice never
// plays above the law's level, so it clips only where the tracker does.
static void set_volume(const ChannelState* channel, const Song* song, const MixLaw& law) {
    MixChannel* voice = channel->mix_channel;
    int64_t product = static_cast<int64_t>(channel->volume) * channel->key_volume * channel->fadeout_volume *
                      song->global_volume * 255;
    int64_t amplified = product * mix_law_amplification(law, song->channel_count);
    int32_t volume = static_cast<int32_t>(amplified / (static_cast<int64_t>(1) << 50));
    voice->volume = volume;
}

static void set_panning(const ChannelState* channel, const MixLaw& law) {
    MixChannel* voice = channel->mix_channel;
    int32_t pan = channel->panning;
    int32_t distance = pan > 128 ? pan - 128 : 128 - pan;
    int32_t p;
    // The envelope moves the panning by (value - 32) x room / 32 (room: the
    // distance to the nearer side), in full or with the room rounded down to
    // 32ths first.
    if (law.full_envelope_room) p = pan + (channel->pan_value - 32) * (128 - distance) / 32;
    else p = pan + (128 - distance) / 32 * (channel->pan_value - 32);
    if (p < 0) p = 0;
    if (p > 255) p = 255;
    voice->panning = p;
}

// The tracker works a linear period into a frequency by octaves: 9983 -
// period, in 16 bits, split into octaves of 768 periods, each octave
// shifting the frequency right by one from 14 down, a shift taken modulo 32;
// the rest within the octave comes from the period itself. In the table's
// range that is the plain exponential; a period slid past its low end shifts
// by a wrapped amount, so the pitch sinks to nothing and comes back from the
// top every 32 octaves of period. The period that plays the same.
static int32_t wrapped_linear_period(int32_t played) {
    int32_t octave = ((9983 - played) & 0xFFFF) / 768;
    int32_t shift = (14 - octave) & 31;
    int32_t rest = ((9983 - played) % 768 + 768) % 768;
    return 9983 - (768 * (14 - shift) + rest);
}

static void set_frequency(const ChannelState* channel, const Song* song, const MixLaw& law) {
    MixChannel* voice = channel->mix_channel;
    int64_t frequency;
    if (song->flags & SONG_LINEAR_FREQUENCIES) {
        const double k = 1.0f / 768.0f;
        int32_t played = channel->period - channel->period_offset;
        if (law.wrapping_linear_periods) played = wrapped_linear_period(played);
        double exponent = static_cast<double>(4608 - played) * k;
        frequency = static_cast<int64_t>(8363.0 * std::exp2(exponent));
    } else {
        frequency = law.amiga_clock / (channel->period + channel->period_offset);
    }
    // The tracker's wrapped linear frequencies sink to nothing: the voice
    // stands still there.
    int64_t lowest = law.wrapping_linear_periods ? 0 : LOWEST_FREQUENCY;
    if (frequency < lowest) frequency = lowest;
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

// Complete mode's sample offset on a trigger: true when it lies at or past
// the sample's end, and the note starts silent.
static bool set_start_offset(const ChannelState* channel, const Sample* sample) {
    uint32_t offset = static_cast<uint32_t>(channel->offset_memory) * 256;
    if (offset >= sample->length) return true;
    channel->mix_channel->start_offset = static_cast<int32_t>(offset);
    return false;
}

void voice_update(ChannelState* channel, Sample* sample, const Song* song) {
    if (channel->period + channel->period_offset == 0) channel->update_flags &= ~UPDATE_FREQUENCY;
    uint16_t flags = channel->update_flags;
    const MixLaw& law = law_of(song);
    if (flags & UPDATE_STOP) {
        channel->mix_channel->sample = nullptr;
        channel->mix_channel->pending_sample = nullptr;
    }
    bool silent_start = (flags & UPDATE_TRIGGER) && (flags & UPDATE_OFFSET) && set_start_offset(channel, sample);
    if (flags & UPDATE_TRIGGER) trigger(channel, sample, law);
    // The old note fades out on the partner voice; the new one plays nothing.
    if (silent_start) channel->mix_channel->sample = nullptr;
    if (flags & UPDATE_VOLUME) set_volume(channel, song, law);
    if (flags & UPDATE_PANNING) set_panning(channel, law);
    // The sides and the ramp's length are read only while the voice plays a
    // sample, and it takes one only by a trigger: a voice without one keeps
    // its volume and panning, and is split (and its ramp timed) afresh on
    // the trigger that starts it. The sides follow from the volume and the
    // panning together, so one split serves where both moved.
    MixChannel* voice = channel->mix_channel;
    if (voice->sample && (flags & (UPDATE_VOLUME | UPDATE_PANNING | UPDATE_TRIGGER))) {
        split_volume(voice, law);
        if (times_ramps(law)) time_ramp(voice, flags, song, law);
    }
    if (flags & UPDATE_FREQUENCY) set_frequency(channel, song, law);
    if (flags & UPDATE_REWIND) rewind_voice(channel);
}
