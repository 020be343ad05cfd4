// Tests for the mixer: interpolation, chunks at the loop boundary, forward
// and ping-pong loops, the stop at the end, volume ramps and the zero cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "music/mixer.h"

namespace {

// A sample laid out as the loader lays it out: a zero frame before the data,
// the spare frames after it, the guard frame at the loop end.
struct TestSample {
    std::vector<int16_t> memory;
    Sample sample = {};
    TestSample(std::vector<int16_t> frames, uint8_t mode, uint32_t loop_start, uint32_t loop_length) {
        memory.assign(frames.size() + 1 + SAMPLE_SPARE_FRAMES, 0);
        for (size_t i = 0; i < frames.size(); i++) memory[i + 1] = frames[i];
        sample.data = frames.empty() ? nullptr : memory.data() + 1;
        sample.length = static_cast<uint32_t>(frames.size());
        sample.loop_mode = mode;
        sample.loop_start = mode == LOOP_NONE ? 0 : loop_start;
        sample.loop_length = mode == LOOP_NONE ? sample.length : loop_length;
        uint32_t end = sample.loop_start + sample.loop_length;
        if (mode == LOOP_FORWARD) sample.data[end] = sample.data[loop_start];
        if (mode == LOOP_PINGPONG) sample.data[end] = sample.data[end - 1];
    }
};

std::vector<int16_t> rising(int32_t count, int32_t step = 100) {
    std::vector<int16_t> frames;
    for (int32_t i = 0; i < count; i++) frames.push_back(static_cast<int16_t>(i * step));
    return frames;
}

struct MixerFixture : ::testing::Test {
    void SetUp() override {
        mixer_set_rate(44100);
        mixer_reset_voices();
    }
    // Voice 0 alone playing the sample from its start at a steady volume (no ramp).
    MixChannel* play(Sample* sample, uint64_t increment, int32_t left = 255, int32_t right = 255) {
        mixer_reset_voices();
        MixChannel* voice = &mix_channels[0];
        voice->sample = sample;
        voice->increment = static_cast<int32_t>(increment >> 32);
        voice->increment_frac = static_cast<uint32_t>(increment);
        voice->left_volume = left;
        voice->right_volume = right;
        voice->current_left = left * 256;
        voice->current_right = right * 256;
        return voice;
    }
    std::vector<float> mix(int32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2 + 2, 0.0f);
        mix_voices(out.data(), frames);
        return out;
    }
};

const uint64_t ONE = 1ull << 32;
const uint64_t HALF = 1ull << 31;

uint64_t position_of(const MixChannel* voice) {
    return static_cast<uint64_t>(static_cast<uint32_t>(voice->position)) << 32 | voice->position_frac;
}

TEST_F(MixerFixture, NothingToMixChangesNothing) {
    TestSample s(rising(10), LOOP_NONE, 0, 0);
    MixChannel* voice = play(&s.sample, ONE);
    voice->current_left = 0; // a ramp is due
    MixChannel before = *voice;
    std::vector<float> out(8, 0.0f);
    mix_voices(out.data(), 0);
    mix_voices(out.data(), -5);
    EXPECT_EQ(memcmp(&before, voice, sizeof before), 0);
    mix_channels[1].position = 7; // no sample: skipped and kept
    MixChannel idle = mix_channels[1];
    mix(4);
    EXPECT_EQ(memcmp(&idle, &mix_channels[1], sizeof idle), 0);
    for (float v : out) EXPECT_EQ(v, 0.0f);
}

TEST_F(MixerFixture, InterpolatesAndScalesEachSide) {
    TestSample s(rising(20), LOOP_NONE, 0, 0);
    play(&s.sample, HALF, 255, 51);
    std::vector<float> out = mix(6);
    for (int32_t k = 0; k < 6; k++) {
        EXPECT_EQ(out[2 * k], 50.0f * k) << k; // unscaled at 255
        EXPECT_EQ(out[2 * k + 1], static_cast<float>(50.0 * k * static_cast<double>(51 * (1.0f / 255.0f)))) << k;
    }
}

TEST_F(MixerFixture, ASampleWithoutLoopStopsAtItsEnd) {
    TestSample s(rising(10), LOOP_NONE, 0, 0);
    MixChannel* voice = play(&s.sample, HALF, 255, 0);
    std::vector<float> out = mix(30);
    EXPECT_EQ(out[2 * 18], 900.0f);
    EXPECT_EQ(out[2 * 19], 450.0f); // halfway between the last frame and the zero guard
    EXPECT_EQ(out[2 * 20], 0.0f);
    EXPECT_EQ(voice->sample, nullptr);
    EXPECT_EQ(voice->position, 0);
    EXPECT_EQ(voice->position_frac, 0u);

    TestSample empty({}, LOOP_NONE, 0, 0);
    voice = play(&empty.sample, ONE);
    mix(4);
    EXPECT_EQ(voice->sample, nullptr);
}

TEST_F(MixerFixture, ForwardLoopsWrapAsOftenAsNeeded) {
    struct Case {
        uint64_t increment;
        int32_t frames;
    } cases[] = {{ONE, 25}, {3 * ONE + 12345, 40}, {5 * ONE, 33}, {HALF + 7, 101}};
    for (const Case& c : cases) {
        TestSample s(rising(12), LOOP_FORWARD, 4, 2);
        MixChannel* voice = play(&s.sample, c.increment, 255, 0);
        std::vector<float> out = mix(c.frames);
        // The same walk one frame at a time.
        uint64_t p = 0;
        for (int32_t k = 0; k < c.frames; k++) {
            int32_t index = static_cast<int32_t>(p >> 32);
            ASSERT_LT(index, 6);
            double t = (static_cast<uint32_t>(p) >> 1) * (1.0 / 2147483648.0);
            double x = s.sample.data[index] + (s.sample.data[index + 1] - s.sample.data[index]) * t;
            EXPECT_EQ(out[2 * k], static_cast<float>(x)) << k;
            p += c.increment;
            while (p >= 6 * ONE) p -= 2 * ONE;
        }
        EXPECT_EQ(position_of(voice), p);
        EXPECT_EQ(voice->sample, &s.sample);
    }
}

TEST_F(MixerFixture, PingPongLoopsMirrorAtBothEnds) {
    struct Case {
        uint64_t increment;
        int32_t frames;
    } cases[] = {{ONE, 30}, {HALF + 3, 77}, {7 * ONE + 999, 41}};
    for (const Case& c : cases) {
        TestSample s(rising(12), LOOP_PINGPONG, 3, 3);
        MixChannel* voice = play(&s.sample, c.increment, 255, 0);
        mix(c.frames);
        EXPECT_GE(voice->position, 2) << c.increment;
        EXPECT_LE(voice->position, 6) << c.increment;
        EXPECT_EQ(voice->sample, &s.sample);
    }
    // Step by step with a whole-sample increment: 3 4 5 | back from one 2^-32 unit
    // below 6 (which reads the guard), 5 and 4 | forward from exactly 3 again.
    TestSample s(rising(12), LOOP_PINGPONG, 3, 3);
    MixChannel* voice = play(&s.sample, ONE, 255, 0);
    voice->position = 3;
    std::vector<float> out = mix(9);
    float expected[] = {300, 400, 500, 500, 500, 400, 300, 400, 500};
    for (int32_t k = 0; k < 9; k++) EXPECT_NEAR(out[2 * k], expected[k], 0.001) << k;
}

TEST_F(MixerFixture, ABackwardVoiceLandingOnTheLoopStartTurnsJustBelowIt) {
    TestSample s(rising(12), LOOP_PINGPONG, 3, 3);
    MixChannel* voice = play(&s.sample, ONE, 255, 0);
    voice->position = 4;
    voice->direction = DIRECTION_BACKWARD;
    mix(1);
    EXPECT_EQ(voice->position, 2);
    EXPECT_EQ(voice->position_frac, 0xFFFFFFFFu);
    EXPECT_EQ(voice->direction, DIRECTION_FORWARD);
}

TEST_F(MixerFixture, ALoopFromFrameZeroReadsTheZeroFrameBelowIt) {
    TestSample s({1000, 2000, 3000, 4000}, LOOP_FORWARD, 0, 4);
    MixChannel* voice = play(&s.sample, ONE, 255, 0);
    voice->position = -1;
    voice->position_frac = 0x80000000u;
    std::vector<float> out = mix(2);
    EXPECT_EQ(out[0], 500.0f); // halfway between the zero frame and frame 0
    EXPECT_EQ(out[2], 1500.0f);
}

TEST_F(MixerFixture, AForwardLoopLandingJustBelowAStartOfZeroStaysThere) {
    // The boundary's frame count can fall up to 255 units short: the wrap then
    // lands a few units below frame 0, integer part -1, which is inside the
    // loop (not, read unsigned, far beyond its end).
    TestSample s({1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700}, LOOP_FORWARD, 0, 8);
    MixChannel* voice = play(&s.sample, 4 * ONE, 255, 0);
    voice->position = 7;
    voice->position_frac = 0xFFFFFF01u; // 255 units before the end
    std::vector<float> out = mix(1);
    EXPECT_NEAR(out[0], 1000.0, 0.001); // read between the zero frame and frame 0, at frame 0
    EXPECT_EQ(voice->position, 3);
    EXPECT_EQ(voice->position_frac, 0xFFFFFF01u);
}

TEST_F(MixerFixture, AVoiceOnItsBoundaryTurnsWithoutMixing) {
    TestSample s(rising(8), LOOP_FORWARD, 2, 4);
    MixChannel* voice = play(&s.sample, ONE, 255, 0);
    voice->position = 5;
    voice->position_frac = 0xFFFFFF80u; // 128 units before the loop end
    voice->current_left = 0;            // a ramp is due
    mix(1);
    // The zero-frame chunk turned at once; the next chunk mixed one frame of the ramp.
    EXPECT_EQ(voice->ramp_remaining, 127);
    EXPECT_EQ(voice->position, 2);
}

TEST_F(MixerFixture, NewNotesFadeInOverTheRampLength) {
    TestSample s(std::vector<int16_t>(64, 1000), LOOP_FORWARD, 0, 64);
    MixChannel* voice = play(&s.sample, ONE, 255, 0);
    voice->current_left = 0;
    voice->current_right = 0;
    std::vector<float> out = mix(50);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[2 * 10], 1000.0 * 10 / 128, 0.01);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(voice->ramp_remaining, 78);
    EXPECT_NEAR(voice->current_left, 50.0 / 128 * 255 * 256, 1.0);
    EXPECT_EQ(voice->ramp_right_step, 0.0f); // the side without change steps exactly 0
    out = mix(100);
    EXPECT_NEAR(out[2 * 77], 1000.0 * 127 / 128, 0.05);
    EXPECT_EQ(out[2 * 78], 1000.0f); // the ramp ended: the target exactly
    EXPECT_EQ(voice->ramp_remaining, 0);
    EXPECT_EQ(voice->current_left, 255 * 256);
}

TEST_F(MixerFixture, ASecondChangeDuringARampStartsAFullRampFromWhereItWas) {
    TestSample s(std::vector<int16_t>(64, 1000), LOOP_FORWARD, 0, 64);
    MixChannel* voice = play(&s.sample, ONE, 255, 255);
    voice->current_left = 0;
    mix(64);
    int32_t reached = voice->current_left;
    voice->left_volume = 0;
    mix(10);
    EXPECT_EQ(voice->ramp_remaining, 118);
    EXPECT_EQ(voice->ramp_left_target, 0);
    EXPECT_NEAR(voice->ramp_left_step, -(reached >> 8) / 255.0 / 128, 1e-9);
    EXPECT_EQ(voice->ramp_right_step, 0.0f); // right already at its target
}

TEST_F(MixerFixture, SplitRunsGiveTheSameSoundAsOneRun) {
    TestSample s(rising(300, 97), LOOP_PINGPONG, 50, 200);
    play(&s.sample, ONE + 0x12345678, 200, 77);
    std::vector<float> whole = mix(884);
    mixer_reset_voices();
    MixChannel* voice = play(&s.sample, ONE + 0x12345678, 200, 77);
    std::vector<float> parts(884 * 2 + 2, 0.0f);
    mix_voices(parts.data(), 300);
    mix_voices(parts.data() + 600, 584);
    EXPECT_EQ(memcmp(whole.data(), parts.data(), sizeof(float) * 884 * 2), 0);

    // A silent voice moves exactly as a sounding one.
    uint64_t sounding = position_of(voice);
    mixer_reset_voices();
    MixChannel* silent = play(&s.sample, ONE + 0x12345678, 0, 0);
    mix(884);
    EXPECT_EQ(position_of(silent), sounding);
    EXPECT_EQ(silent->direction, voice->direction);
}

// A voice its channel has left (for the partner) plays its ramp out to
// silence and stops there; a silent voice its channel still drives walks its
// loop on, as it may be heard again.
TEST_F(MixerFixture, ALeftVoiceStopsOncePlayedOutAndADrivenOneWalksOn) {
    TestSample s(std::vector<int16_t>(16, 1000), LOOP_FORWARD, 4, 8);
    for (bool released : {true, false}) {
        MixChannel* voice = play(&s.sample, ONE, 0, 0);
        voice->current_left = 100 * 256; // fading out from 100
        voice->released = released;
        std::vector<float> out = mix(200); // past the ramp of 128 frames
        EXPECT_GT(out[0], 0.0f) << released; // the fade is heard
        EXPECT_EQ(out[2 * 199], 0.0f) << released;
        EXPECT_EQ(voice->current_left, 0) << released;
        if (released) {
            EXPECT_EQ(voice->sample, nullptr);
        } else {
            EXPECT_EQ(voice->sample, &s.sample);
            EXPECT_EQ(position_of(voice), 4 * ONE + (200 - 4) % 8 * ONE);
        }
    }
}

TEST_F(MixerFixture, AVoiceWithoutIncrementStandsStill) {
    TestSample s(rising(8), LOOP_NONE, 0, 0);
    MixChannel* voice = play(&s.sample, 0, 255, 0);
    voice->position = 3;
    std::vector<float> out = mix(10);
    EXPECT_EQ(out[18], 300.0f);
    EXPECT_EQ(voice->position, 3);

    // Standing on its boundary it still turns or stops at once: a sample of
    // length 0 started on a channel without pitch reads none of its (absent) data.
    TestSample empty({}, LOOP_NONE, 0, 0);
    voice = play(&empty.sample, 0);
    mix(4);
    EXPECT_EQ(voice->sample, nullptr);
}

// The mixer's loops come in a baseline form and wide forms (256- and 512-bit
// vectors, where the processor has them); all must give the same bits, and
// all the arithmetic of the mixer written out plainly frame by frame. Each case plays
// 24 voices at once (different pitches, volumes, starting points, fresh notes
// that ramp in) over runs of awkward lengths, so chunks of every remainder
// modulo four, ramps ending inside a run and loop turns inside a group of
// four frames all occur.
struct KernelCase {
    const char* name;
    uint8_t mode;
    uint32_t loop_start, loop_length, length;
    uint64_t increment;     // of the first voice; the others vary it
    bool full_scale;        // the sample swings between -32768 and 32767
    bool ramps;             // half of the voices start a note (fade in)
    bool backward;          // ping-pong voices start moving backward
};

std::vector<int16_t> kernel_sample(const KernelCase& c) {
    std::vector<int16_t> frames(c.length);
    uint32_t state = 12345;
    for (uint32_t i = 0; i < c.length; i++) {
        state = state * 1103515245u + 12345u;
        frames[i] = c.full_scale ? static_cast<int16_t>(i % 2 ? 32767 : -32768)
                                 : static_cast<int16_t>(static_cast<int32_t>(state >> 16) % 20001 - 10000);
    }
    return frames;
}

// Mixes the case with the given loops (or, not mixed, only moves the voices
// on); the output of all runs and the voices after each run.
std::pair<std::vector<float>, std::vector<MixChannel>> mix_case(const KernelCase& c, TestSample* s, int32_t bits,
                                                                 bool mixed = true) {
    mixer_use_vectors(bits);
    mixer_set_rate(44100);
    mixer_reset_voices();
    const int32_t VOICES = 24;
    for (int32_t v = 0; v < VOICES; v++) {
        MixChannel& voice = mix_channels[v];
        voice.sample = &s->sample;
        uint64_t increment = c.increment + static_cast<uint64_t>(v) * 0x0913579Bull;
        voice.increment = static_cast<int32_t>(increment >> 32);
        voice.increment_frac = static_cast<uint32_t>(increment);
        voice.position = static_cast<int32_t>(c.loop_start + (v * 7) % (c.loop_length ? c.loop_length : 1));
        voice.position_frac = static_cast<uint32_t>(v) * 0x2F0F0F0Fu;
        if (c.backward && c.mode == LOOP_PINGPONG && v % 2) voice.direction = DIRECTION_BACKWARD;
        voice.left_volume = (v * 37) % 256;
        voice.right_volume = 255 - (v * 53) % 256;
        bool fresh = c.ramps && v % 2 == 0;
        voice.current_left = fresh ? 0 : voice.left_volume * 256;
        voice.current_right = fresh ? 0 : voice.right_volume * 256;
        voice.ramp_left_target = fresh ? 0 : voice.left_volume;
        voice.ramp_right_target = fresh ? 0 : voice.right_volume;
        // Some voices ramp over lengths of their own (a tick, a short ramp),
        // whose steps are no powers of two.
        voice.ramp_frames = v % 3 == 1 ? 882 : v % 3 == 2 ? 16 + 9 * v : 0;
    }
    const int32_t runs[] = {1, 3, 4, 5, 6, 7, 127, 2, 884, 61, 300};
    int32_t total = 0;
    for (int32_t run : runs) total += run;
    std::vector<float> out(static_cast<size_t>(total) * 2, 0.0f);
    std::vector<MixChannel> voices;
    int32_t at = 0;
    for (int32_t r = 0; r < 11; r++) {
        // A change of volume in the middle starts ramps on voices that were steady.
        if (r == 8) {
            for (int32_t v = 1; v < VOICES; v += 4) mix_channels[v].left_volume = 255 - mix_channels[v].left_volume;
        }
        if (mixed) mix_voices(out.data() + 2 * at, runs[r]);
        else advance_voices(runs[r]);
        at += runs[r];
        voices.insert(voices.end(), mix_channels, mix_channels + VOICES);
    }
    return {out, voices};
}

const KernelCase KERNEL_CASES[] = {
    {"forward loop, slow", LOOP_FORWARD, 100, 900, 1200, ONE / 3, false, false, false},
    {"forward loop, fast", LOOP_FORWARD, 0, 700, 700, 3 * ONE + 0x9ABCDEF, false, true, false},
    {"forward loop, four frames a step and more", LOOP_FORWARD, 0, 3000, 3000, 4 * ONE - 0x10000000, false, true,
     false},
    {"short forward loop from 0", LOOP_FORWARD, 0, 5, 5, ONE + 0x11111111, false, true, false},
    {"ping-pong", LOOP_PINGPONG, 200, 333, 600, ONE + 0x76543210, false, true, true},
    {"short ping-pong", LOOP_PINGPONG, 2, 3, 9, 2 * ONE + 17, false, false, true},
    {"no loop, ends", LOOP_NONE, 0, 0, 2000, 2 * ONE + 0x80000000, false, true, false},
    {"full scale at full volume", LOOP_FORWARD, 0, 64, 64, ONE / 7, true, true, false},
};

TEST(MixerKernels, TheWideLoopsGiveTheSameBitsAsTheBaselineOnes) {
    if (mixer_use_vectors(512) == 128) GTEST_SKIP() << "this processor has no wider vectors";
    for (const KernelCase& c : KERNEL_CASES) {
        TestSample s(kernel_sample(c), c.mode, c.loop_start, c.loop_length);
        auto baseline = mix_case(c, &s, 128);
        for (int32_t bits : {256, 512}) {
            if (mixer_use_vectors(bits) != bits) continue;
            auto vectors = mix_case(c, &s, bits);
            ASSERT_EQ(baseline.first.size(), vectors.first.size());
            EXPECT_EQ(memcmp(baseline.first.data(), vectors.first.data(), baseline.first.size() * sizeof(float)), 0)
                << c.name << ", " << bits << " bits";
            for (size_t v = 0; v < baseline.second.size(); v++) {
                EXPECT_EQ(memcmp(&baseline.second[v], &vectors.second[v], sizeof(MixChannel)), 0)
                    << c.name << ", " << bits << " bits, voice " << v % 24 << " after run " << v / 24;
            }
        }
    }
    mixer_use_vectors(512);
}

TEST(MixerKernels, AdvancingWithoutMixingLeavesTheVoicesAsMixingDoes) {
    // Positions, loop directions, stops and ramp states all as after mixing;
    // nothing is written anywhere.
    for (const KernelCase& c : KERNEL_CASES) {
        TestSample s(kernel_sample(c), c.mode, c.loop_start, c.loop_length);
        auto mixed = mix_case(c, &s, 512);
        auto advanced = mix_case(c, &s, 512, false);
        for (float value : advanced.first) ASSERT_EQ(value, 0.0f) << c.name;
        for (size_t v = 0; v < mixed.second.size(); v++) {
            EXPECT_EQ(memcmp(&mixed.second[v], &advanced.second[v], sizeof(MixChannel)), 0)
                << c.name << ", voice " << v % 24 << " after run " << v / 24;
        }
    }
    mixer_use_vectors(512);
}

TEST(MixerKernels, EveryLoopDoesTheMixersArithmeticFrameByFrame) {
    // Voices at a steady volume over a loop longer than the run: each frame is
    // x = s0 + (s1 - s0) * t with t the fraction's upper 31 bits, and each slot
    // the float of (double) slot + x * factor, the factor volume * (1/255) as a float.
    std::vector<int16_t> frames(5000);
    for (size_t i = 0; i < frames.size(); i++) frames[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    TestSample s(frames, LOOP_FORWARD, 0, 5000);
    for (int32_t bits : {128, 256, 512}) {
        if (mixer_use_vectors(bits) != bits) continue;
        mixer_reset_voices();
        const int32_t VOICES = 5, FRAMES = 883;
        std::vector<float> expected(FRAMES * 2, 0.0f);
        for (int32_t v = 0; v < VOICES; v++) {
            MixChannel& voice = mix_channels[v];
            uint64_t increment = ONE / 2 + static_cast<uint64_t>(v) * 0x3456789Aull;
            voice.sample = &s.sample;
            voice.increment = static_cast<int32_t>(increment >> 32);
            voice.increment_frac = static_cast<uint32_t>(increment);
            voice.position = 10 + 100 * v;
            voice.position_frac = 0x9E3779B9u * static_cast<uint32_t>(v + 1);
            voice.left_volume = voice.ramp_left_target = 255 - 40 * v;
            voice.right_volume = voice.ramp_right_target = 13 + 50 * v;
            voice.current_left = voice.left_volume * 256;
            voice.current_right = voice.right_volume * 256;
            double fl = voice.left_volume * (1.0f / 255.0f);
            double fr = voice.right_volume * (1.0f / 255.0f);
            uint64_t p = position_of(&voice);
            for (int32_t k = 0; k < FRAMES; k++) {
                int32_t index = static_cast<int32_t>(p >> 32);
                double t = (static_cast<uint32_t>(p) >> 1) * (1.0 / 2147483648.0);
                double x = s.sample.data[index] + (s.sample.data[index + 1] - s.sample.data[index]) * t;
                expected[2 * k] = static_cast<float>(static_cast<double>(expected[2 * k]) + x * fl);
                expected[2 * k + 1] = static_cast<float>(static_cast<double>(expected[2 * k + 1]) + x * fr);
                p += increment;
            }
        }
        std::vector<float> out(FRAMES * 2, 0.0f);
        mix_voices(out.data(), FRAMES);
        EXPECT_EQ(memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0) << bits << " bits";
    }
    mixer_use_vectors(512);
}

TEST(MixerKernels, NoLoopFusesTheProductIntoTheSum) {
    // Each frame's product is rounded to a double before it is added; a fused
    // multiply-add (which C++ compilers may form) skips that rounding. The two
    // differ where the sum lands on a tie between two floats: find such a
    // case, a voice at full left volume standing still between the values 1
    // and 2 of its sample over a buffer holding -1, then mix it at each width.
    std::vector<int16_t> frames = {1, 2, 2, 2};
    TestSample s(frames, LOOP_FORWARD, 0, 4);
    int32_t found_volume = 0;
    uint32_t found_weight = 0;
    float unfused = 0, fused = 0;
    for (int32_t volume = 254; volume >= 128 && !found_volume; volume--) {
        double factor = volume * (1.0f / 255.0f);
        uint32_t centre = static_cast<uint32_t>((1.0 / factor - 1.0) * 2147483648.0);
        for (uint32_t weight = centre - 64; weight < centre + 64; weight++) {
            double x = 1.0 + weight / 2147483648.0;
            volatile double product = x * factor;
            float separate = static_cast<float>(-1.0 + product);
            float together = static_cast<float>(std::fma(x, factor, -1.0));
            if (separate != together) {
                found_volume = volume;
                found_weight = weight;
                unfused = separate;
                fused = together;
                break;
            }
        }
    }
    ASSERT_NE(found_volume, 0) << "no sum on a tie found";
    for (int32_t bits : {128, 256, 512}) {
        if (mixer_use_vectors(bits) != bits) continue;
        mixer_reset_voices();
        MixChannel& voice = mix_channels[0];
        voice.sample = &s.sample;
        voice.position_frac = found_weight << 1; // no increment: every frame the same
        voice.left_volume = voice.ramp_left_target = found_volume;
        voice.current_left = found_volume * 256;
        std::vector<float> out(2 * 21, -1.0f);
        mix_voices(out.data(), 21);
        for (int32_t k = 0; k < 21; k++) {
            ASSERT_EQ(out[2 * k], unfused) << bits << " bits, frame " << k << " (fused: " << fused << ")";
        }
    }
    mixer_use_vectors(512);
}

} // namespace
