// Tests for the voice update: volumes, panning, increments, the partner
// voice on retrigger, the start offset and the rewind.
#include <gtest/gtest.h>

#include <cstring>

#include "music/voice.h"
#include "music/mixer.h"

namespace {

// Drives voice_update() through one channel and checks the numbers it leaves on that channel's
// mixer voice. SetUp() puts the shared globals (mix_rate, the voices and the channel states) back
// to a known start, so no test depends on what ran before it. A test then writes inputs on the
// channel, the song or the voice itself, calls update() with the flags under test, and reads the
// result through channel->mix_channel. That pointer has to be read again after a trigger, since a
// trigger may move the channel to another voice.
struct VoiceFixture : ::testing::Test {
    Song song = {};
    Sample sample = {};
    int16_t frames[64] = {};
    // The last of the four channels SetUp() gives the song. Its two voices are mix_channels[3] and
    // mix_channels[3 + MAX_CHANNELS], which the retrigger test addresses directly.
    ChannelState* channel = &channel_states[3];

    void SetUp() override {
        mix_rate = 44100;
        mixer_reset_voices();
        song.channel_count = 4;
        song.global_volume = 64;
        song.flags = SONG_LINEAR_FREQUENCIES;
        channel_states_reset(&song);
        sample.data = frames + 1;
        sample.length = 40;
        // The loop ends at 10 + 20 = 30, before the sample's length of 40, so a test can tell a
        // limit at the loop end from one at the sample end.
        sample.loop_start = 10;
        sample.loop_length = 20;
        sample.loop_mode = LOOP_FORWARD;
    }
    void update(uint8_t flags) {
        // Assigned, not or-ed in, so flags left over from an earlier update do not leak into this
        // one.
        channel->update_flags = flags;
        voice_update(channel, &sample, &song);
    }
};

// Full factors give 127.5, cut to 127; volume 80 gives 159.375, cut to 159. The sides are then cut
// separately: 127 * 128 / 255 and 127 * 127 / 255 both give 63, so left plus right can fall short
// of the voice volume. Volume 255 shows that the result is not clamped to 255.
TEST_F(VoiceFixture, VolumeFromTheFourFactorsAndThePanning) {
    struct Case {
        int32_t volume, key, fadeout, global, panning;
        int32_t voice_volume, left, right;
    } cases[] = {
        {64, 64, 65536, 64, 128, 127, 63, 63}, {32, 64, 65536, 64, 128, 63, 31, 31},
        {64, 0, 65536, 64, 128, 0, 0, 0},      {80, 64, 65536, 64, 255, 159, 159, 0},
        {64, 64, 32768, 64, 0, 63, 0, 63},     {255, 64, 65536, 64, 128, 508, 254, 253},
    };
    // A voice playing a sample: only such a voice's sides are read.
    channel->mix_channel->sample = &sample;
    for (const Case& c : cases) {
        channel->volume = c.volume;
        channel->key_volume = c.key;
        channel->fadeout_volume = c.fadeout;
        song.global_volume = c.global;
        // Set on the voice, not the channel: without UPDATE_PANNING the split uses the panning the
        // voice already has.
        channel->mix_channel->panning = c.panning;
        update(UPDATE_VOLUME);
        EXPECT_EQ(channel->mix_channel->volume, c.voice_volume) << c.volume << " " << c.key << " " << c.fadeout;
        EXPECT_EQ(channel->mix_channel->left_volume, c.left) << c.volume;
        EXPECT_EQ(channel->mix_channel->right_volume, c.right) << c.volume;
    }
}

// An envelope value of 32 is neutral. The division comes before the multiplication: for panning
// 100, 100 / 32 is cut to 3, times 48 - 32 gives 48, hence 148. For panning 20 the step is 0, so
// the envelope cannot move it. Results outside 0 to 255 are clamped.
TEST_F(VoiceFixture, PanningWithTheEnvelopeValue) {
    struct Case {
        int32_t panning, envelope, expected;
    } cases[] = {
        {128, 64, 255}, {128, 0, 0}, {100, 48, 148}, {20, 0, 20}, {20, 64, 20}, {-5, 32, 0}, {300, 32, 255},
    };
    // Written straight to the voice, because UPDATE_PANNING alone must split the existing volume
    // again without recomputing it.
    channel->mix_channel->volume = 100;
    channel->mix_channel->sample = &sample;
    for (const Case& c : cases) {
        channel->panning = c.panning;
        channel->pan_value = c.envelope;
        update(UPDATE_PANNING);
        EXPECT_EQ(channel->mix_channel->panning, c.expected) << c.panning << " " << c.envelope;
        EXPECT_EQ(channel->mix_channel->left_volume, 100 * c.expected / 255);
        EXPECT_EQ(channel->mix_channel->right_volume, 100 * (255 - c.expected) / 255);
    }
}

// A voice that plays nothing is not split on its ticks; the trigger that
// starts it splits the volume and panning it was given meanwhile, whatever
// the trigger's own flags.
TEST_F(VoiceFixture, SilentVoiceSplitOnItsTrigger) {
    channel->volume = 64;
    channel->key_volume = 64;
    channel->fadeout_volume = 65536;
    channel->panning = 64;
    channel->pan_value = 32;
    update(UPDATE_VOLUME | UPDATE_PANNING);
    ASSERT_EQ(channel->mix_channel->sample, nullptr);
    // Halves the volume while the voice is still silent, so the 63 expected below proves that the
    // trigger splits the latest value and not the first one, 127.
    channel->volume = 32;
    update(UPDATE_VOLUME);
    update(UPDATE_TRIGGER | UPDATE_FREQUENCY);
    MixChannel* voice = channel->mix_channel;
    ASSERT_EQ(voice->sample, &sample);
    EXPECT_EQ(voice->volume, 63);
    EXPECT_EQ(voice->panning, 64);
    EXPECT_EQ(voice->left_volume, 63 * 64 / 255);
    EXPECT_EQ(voice->right_volume, 63 * (255 - 64) / 255);
}

// The step per output frame is frequency / mix_rate as a whole part and a 32-bit fraction. Three
// octaves above 8363 Hz is 66904 Hz: one whole step, with 66904 - 44100 left for the fraction.
// Linear periods fall by 768 per octave and a positive offset raises the pitch; otherwise the
// offset is added to the period, so 428 - 214 = 214 gives 14317056 / 214 = 66902.
TEST_F(VoiceFixture, IncrementFromThePeriod) {
    struct Case {
        uint16_t flags;
        int32_t period, offset;
        int32_t increment;
        uint64_t frac;
    } cases[] = {
        {SONG_LINEAR_FREQUENCIES, 4608, 0, 0, (8363ull << 32) / 44100},
        {SONG_LINEAR_FREQUENCIES, 4608 - 768, 0, 0, (16726ull << 32) / 44100},   // an octave up
        {SONG_LINEAR_FREQUENCIES, 4608, 768 * 3, 1, ((66904ull - 44100) << 32) / 44100}, // arpeggio offset raises
        {SONG_LINEAR_FREQUENCIES, 10000, 0, 0, (100ull << 32) / 44100},          // below 100 Hz plays at 100
        {0, 1712, 0, 0, (8362ull << 32) / 44100},                                // 14317056 / 1712
        {0, 428, -214, 1, ((66902ull - 44100) << 32) / 44100},
    };
    for (const Case& c : cases) {
        song.flags = c.flags;
        channel->period = c.period;
        channel->period_offset = c.offset;
        update(UPDATE_FREQUENCY);
        EXPECT_EQ(channel->mix_channel->increment, c.increment) << c.period << " " << c.offset;
        EXPECT_EQ(channel->mix_channel->increment_frac, static_cast<uint32_t>(c.frac)) << c.period << " " << c.offset;
    }
}

// A zero period must not reach the division. The frequency flag is dropped from the channel, the
// other flag stays, and the voice keeps its old increment, marked here by 5.
TEST_F(VoiceFixture, NoPeriodMeansNoFrequency) {
    channel->period = 0;
    channel->mix_channel->increment = 5;
    update(UPDATE_FREQUENCY | UPDATE_VOLUME);
    EXPECT_EQ(channel->update_flags, UPDATE_VOLUME);
    EXPECT_EQ(channel->mix_channel->increment, 5);
}

TEST_F(VoiceFixture, NoFlagsChangeNothing) {
    // Volume and period are non-zero, so a recalculation nobody asked for would show up in the
    // comparison.
    channel->volume = 64;
    channel->period = 4608;
    MixChannel before = *channel->mix_channel;
    update(0);
    EXPECT_EQ(memcmp(&before, channel->mix_channel, sizeof before), 0);
}

TEST_F(VoiceFixture, ATriggerOnASoundingVoiceMovesToThePartner) {
    update(UPDATE_TRIGGER);
    EXPECT_EQ(channel->mix_channel, &mix_channels[3]); // an idle voice stays
    // Distinct values that tell the old note's state apart from what the partner voice copies or
    // clears.
    mix_channels[3].position = 17;
    mix_channels[3].volume = 90;
    mix_channels[3].left_volume = 40;
    mix_channels[3].right_volume = 50;
    mix_channels[3].current_left = 40 * 256;
    update(UPDATE_TRIGGER);
    ASSERT_EQ(channel->mix_channel, &mix_channels[3 + MAX_CHANNELS]);
    // The partner takes over the old voice's settings but must keep its own index.
    EXPECT_EQ(mix_channels[3 + MAX_CHANNELS].index, 3 + MAX_CHANNELS);
    EXPECT_EQ(mix_channels[3 + MAX_CHANNELS].sample, &sample);
    EXPECT_EQ(mix_channels[3 + MAX_CHANNELS].position, 0);
    EXPECT_EQ(mix_channels[3 + MAX_CHANNELS].current_left, 0); // the new note fades in
    EXPECT_EQ(mix_channels[3 + MAX_CHANNELS].volume, 90);      // until the volume update, the copied volume
    EXPECT_EQ(mix_channels[3].index, 3);
    EXPECT_EQ(mix_channels[3].position, 17);     // the old note plays on towards silence
    EXPECT_EQ(mix_channels[3].volume, 0);
    EXPECT_EQ(mix_channels[3].left_volume, 0);
    EXPECT_EQ(mix_channels[3].right_volume, 0);
    // The target volumes are 0 but the current level is kept, which gives the old note something
    // to fade down from.
    EXPECT_EQ(mix_channels[3].current_left, 40 * 256);
    EXPECT_TRUE(mix_channels[3].released); // the mixer stops it once silent
    EXPECT_FALSE(mix_channels[3 + MAX_CHANNELS].released);
    // Marks the partner's position, to show that the third trigger rewinds the voice it returns to
    // and leaves the one it abandons alone.
    mix_channels[3 + MAX_CHANNELS].position = 5;
    update(UPDATE_TRIGGER);
    EXPECT_EQ(channel->mix_channel, &mix_channels[3]);
    EXPECT_EQ(mix_channels[3].position, 0);
    EXPECT_EQ(mix_channels[3 + MAX_CHANNELS].position, 5);
    EXPECT_FALSE(mix_channels[3].released); // driven again
    EXPECT_TRUE(mix_channels[3 + MAX_CHANNELS].released);
}

// Offsets are checked against the loop end, 30, not the length: 29 is the last one accepted, and
// 30 starts at 0 although the sample has 40 frames.
TEST_F(VoiceFixture, StartOffsetAndRewind) {
    struct Case {
        int32_t offset, position;
    } cases[] = {{12, 12}, {29, 29}, {30, 0}, {1000, 0}};
    for (const Case& c : cases) {
        // Needed for each case: the previous trigger left the voice sounding, so another would
        // move to the partner and miss the offset set below.
        mixer_reset_voices();
        channel_states_reset(&song);
        channel->mix_channel->start_offset = c.offset;
        update(UPDATE_TRIGGER);
        EXPECT_EQ(channel->mix_channel->position, c.position) << c.offset;
        // The offset is used up even when it was rejected, so it cannot affect a later trigger.
        EXPECT_EQ(channel->mix_channel->start_offset, 0);
    }
    channel->mix_channel->position = 25;
    channel->mix_channel->position_frac = 99;
    // A rewind goes to 0, not to a pending offset, and discards that offset.
    channel->mix_channel->start_offset = 7;
    // Left backward, a voice put at position 0 would step out of the front of the sample.
    channel->mix_channel->direction = DIRECTION_BACKWARD; // caught in a ping-pong loop
    update(UPDATE_REWIND);
    EXPECT_EQ(channel->mix_channel->direction, DIRECTION_FORWARD);
    EXPECT_EQ(channel->mix_channel->position, 0);
    EXPECT_EQ(channel->mix_channel->position_frac, 0u);
    EXPECT_EQ(channel->mix_channel->start_offset, 0);
    EXPECT_EQ(channel->mix_channel->sample, &sample);
}

} // namespace
