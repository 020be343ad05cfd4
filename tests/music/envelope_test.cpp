// Tests for the envelope walk: slopes and exact points, sustain, loop,
// envelopes whose x values do not increase, and which fields the sequencer
// hands it for the panning envelope.
#include <gtest/gtest.h>

#include <vector>

#include "music/cell.h"
#include "music/envelope.h"

namespace {

// Drives envelope_step one clock at a time over a few points and checks the value it leaves in the
// channel's pan fields. A test builds a Walk, may change its flags, indexes or channel, then calls
// step once per clock, the first call being clock 0. Tick, slope and accumulator stay in the
// channel between calls, so each result depends on the steps before it. The last test takes no
// steps and checks how the envelope and the walk are put together from an instrument and a
// channel.
struct Walk {
    ChannelState channel = {};
    EnvelopePoint points[MAX_ENVELOPE_POINTS] = {};
    uint8_t flags = ENVELOPE_ON;
    uint8_t sustain = 0, loop_start = 0, loop_end = 0;

    explicit Walk(const std::vector<EnvelopePoint>& p) {
        for (size_t i = 0; i < p.size() && i < MAX_ENVELOPE_POINTS; i++) points[i] = p[i];
        count = static_cast<uint8_t>(p.size());
        Sample sample = {};
        start_instrument(&channel, &sample);
    }
    // One step; returns the value handed to the voice update.
    int32_t step() {
        // Cleared first, so the check below proves that this very step raised the flag.
        channel.update_flags = 0;
        // Built anew at each step, so changes a test makes to flags, sustain or the loop indexes
        // after construction take effect.
        Envelope envelope = {points, count, flags, sustain, loop_start, loop_end};
        envelope_step(&channel, envelope, panning_walk_of(&channel), UPDATE_PANNING);
        EXPECT_TRUE(channel.update_flags & UPDATE_PANNING);
        return channel.pan_value;
    }
    uint8_t count;
};

TEST(Envelope, SlopesBetweenPointsAndEachPointExactly) {
    Walk walk({{0, 32}, {10, 40}, {30, 24}});
    std::vector<int32_t> values;
    for (int32_t clock = 0; clock <= 30; clock++) values.push_back(walk.step());
    // The slope is a truncated 16.16 number: 8 * 65536 / 10 gives 52428, so five steps add 262140,
    // just under 4 << 16, and clock 5 reads 35, not 36. Clock 10 gives the point's own 40, so the
    // loss does not build up.
    struct Expected {
        int32_t clock, value;
    } expected[] = {{0, 32}, {1, 32}, {5, 35}, {9, 39}, {10, 40}, {11, 39}, {30, 24}};
    for (const Expected& e : expected) EXPECT_EQ(values[e.clock], e.value) << "clock " << e.clock;
    EXPECT_EQ(walk.channel.pan_done, 1);
    // Thirty-one steps leave the tick at 30, because reaching the last point does not advance it.
    EXPECT_EQ(walk.channel.pan_tick, 30);
}

TEST(Envelope, SustainHoldsUntilKeyOff) {
    Walk walk({{0, 32}, {10, 40}, {30, 24}});
    walk.flags |= ENVELOPE_SUSTAIN;
    walk.sustain = 1;
    for (int32_t clock = 0; clock < 10; clock++) walk.step();
    for (int32_t i = 0; i < 20; i++) EXPECT_EQ(walk.step(), 40);
    // The tick stood still through the 20 held steps, so key-off resumes at the point itself.
    EXPECT_EQ(walk.channel.pan_tick, 10);
    walk.channel.key_off = 1;
    EXPECT_EQ(walk.step(), 40); // the segment towards point 2 starts here
    EXPECT_EQ(walk.step(), 39);
}

TEST(Envelope, LoopJumpsBackToTheLoopStart) {
    Walk walk({{0, 32}, {10, 40}, {20, 0}, {40, 64}});
    walk.flags |= ENVELOPE_LOOP;
    walk.loop_start = 1;
    walk.loop_end = 2;
    for (int32_t clock = 0; clock < 20; clock++) walk.step();
    EXPECT_EQ(walk.step(), 40); // clock 20 reaches point 2 and jumps back to point 1
    EXPECT_EQ(walk.channel.pan_tick, 11);
    EXPECT_EQ(walk.channel.pan_point, 2);
    // The loop spans 10 clocks, so this goes round it ten times.
    for (int32_t i = 0; i < 100; i++) walk.step();
    EXPECT_EQ(walk.channel.pan_done, 0); // the loop never finishes
}

TEST(Envelope, BeforeTheFirstPointTheOldValueStays) {
    Walk walk({{3, 10}, {5, 20}});
    // The accumulator keeps the value in its upper 16 bits, so this reads as 50.
    walk.channel.pan_accumulator = 50 << 16;
    EXPECT_EQ(walk.step(), 50);
    EXPECT_EQ(walk.step(), 50);
    EXPECT_EQ(walk.step(), 50);
    EXPECT_EQ(walk.step(), 10); // clock 3
}

TEST(Envelope, XValuesThatDoNotIncreaseStillFinish) {
    struct Case {
        const char* what;
        std::vector<EnvelopePoint> points;
        int32_t last_value;
    } cases[] = {
        {"equal x", {{0, 10}, {5, 20}, {5, 60}, {8, 30}}, 30},
        {"falling x", {{0, 10}, {50, 20}, {7, 60}, {3, 40}}, 40},
        {"all at 0", {{0, 64}, {0, 0}, {0, 12}}, 12},
    };
    for (const Case& c : cases) {
        Walk walk(c.points);
        int32_t steps = 0;
        // The cap turns a walk that never finishes into a failed check instead of a hang.
        while (!walk.channel.pan_done && steps < 1000) {
            int32_t value = walk.step();
            EXPECT_GE(value, 0) << c.what;
            EXPECT_LE(value, 64) << c.what;
            steps++;
        }
        EXPECT_EQ(walk.channel.pan_done, 1) << c.what;
        EXPECT_EQ(walk.channel.pan_value, c.last_value) << c.what;
    }
}

TEST(Envelope, TheSequencerWalksTheInstrumentsPanningEnvelopeInTheChannelsPanFields) {
    Instrument instrument = {};
    instrument.panning_envelope[0] = {0, 10};
    instrument.volume_envelope[0] = {0, 50}; // never walked
    instrument.panning_point_count = 3;
    instrument.panning_envelope_flags = ENVELOPE_ON | ENVELOPE_LOOP;
    // The count and the three indexes all differ, so a mix-up between these fields would show.
    instrument.panning_sustain = 4;
    instrument.panning_loop_start = 5;
    instrument.panning_loop_end = 6;
    Envelope envelope = panning_envelope_of(&instrument);
    EXPECT_EQ(envelope.points, instrument.panning_envelope);
    EXPECT_EQ(envelope.point_count, 3);
    EXPECT_EQ(envelope.flags, ENVELOPE_ON | ENVELOPE_LOOP);
    EXPECT_EQ(envelope.sustain, 4);
    EXPECT_EQ(envelope.loop_start, 5);
    EXPECT_EQ(envelope.loop_end, 6);

    ChannelState channel = {};
    EnvelopeWalk walk = panning_walk_of(&channel);
    // Addresses are compared, not values: the walk must write straight into this channel's own
    // fields.
    EXPECT_EQ(walk.tick, &channel.pan_tick);
    EXPECT_EQ(walk.point, &channel.pan_point);
    EXPECT_EQ(walk.accumulator, &channel.pan_accumulator);
    EXPECT_EQ(walk.value, &channel.pan_value);
    EXPECT_EQ(walk.slope, &channel.pan_slope);
    EXPECT_EQ(walk.done, &channel.pan_done);
}

} // namespace
