// Tests for the conversion of the mixed floats into 16-bit samples: rounding
// to the nearest even integer and clipping, one frame at a time and whole
// blocks at once (the vector path), and nothing written beyond the frames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "music/pcm.h"

namespace {

TEST(Pcm, FloatToPcm16RoundsToEvenAndClips) {
    float in[] = {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, 32767.6f, -40000.0f, 40000.0f, -32768.4f, 3.49f};
    int16_t expected[] = {0, 2, 2, 0, -2, 32767, -32768, 32767, -32768, 3};
    int16_t out[10] = {};
    float_to_pcm16(out, in, 5);
    for (int32_t i = 0; i < 10; i++) EXPECT_EQ(out[i], expected[i]) << in[i];
    // Every half step and a spread of other values agree with rounding to nearest even.
    for (int32_t twice = -65600; twice <= 65600; twice++) {
        for (float nudge : {0.0f, 0.001f, -0.001f, 0.2499f}) {
            float value[2] = {twice * 0.5f + nudge, -(twice * 0.5f + nudge)};
            int16_t pcm[2];
            float_to_pcm16(pcm, value, 1);
            for (int32_t side = 0; side < 2; side++) {
                float clipped = std::fmin(32767.0f, std::fmax(-32768.0f, value[side]));
                ASSERT_EQ(pcm[side], static_cast<int16_t>(std::nearbyint(clipped))) << value[side];
            }
        }
    }
    // The same values converted many at once (whole blocks go through eight at
    // a time), with the largest sums 64 voices can make and beyond.
    std::vector<float> many;
    for (int32_t twice = -65600; twice <= 65600; twice++) {
        for (float nudge : {0.0f, 0.001f, -0.001f, 0.2499f}) many.push_back(twice * 0.5f + nudge);
    }
    for (float big : {2097152.5f, 4194303.0f, 4194304.0f, 9999999.0f, 1.0e9f}) {
        many.push_back(big);
        many.push_back(-big);
    }
    many.push_back(0.5f); // an odd count leaves a tail after the groups of eight
    std::vector<int16_t> pcm(many.size() + 1, 7);
    float_to_pcm16(pcm.data(), many.data(), static_cast<int32_t>(many.size() / 2));
    for (size_t i = 0; i + 1 < many.size(); i++) {
        float clipped = std::fmin(32767.0f, std::fmax(-32768.0f, many[i]));
        ASSERT_EQ(pcm[i], static_cast<int16_t>(std::nearbyint(clipped))) << many[i] << " at " << i;
    }
    EXPECT_EQ(pcm[many.size() - 1], 7); // beyond the frames asked for
    int16_t untouched[2] = {7, 7};
    float_to_pcm16(untouched, in, 0);
    float_to_pcm16(nullptr, in, 1);
    float_to_pcm16(untouched, nullptr, 1);
    EXPECT_EQ(untouched[0], 7);
}

} // namespace
