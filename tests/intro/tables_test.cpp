// The precomputed tables: telling values of the tunnel tables and the sine,
// the path's points and ranges, and the path as back-buffer displacements.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/display.h"
#include "intro/tables.h"

namespace {

// Compares entries and ranges of the intro's global lookup tables with known numbers. The fixture
// builds the tables once for the whole suite and the tests then read them; the last test also
// rebuilds the path offsets for several row lengths and puts them back. Tunnel entries are
// addressed from the centre, with j from -65 to 69 for rows and k from -150 to 149 for columns, so
// (0, 0) is index 65 * 300 + 150 = 19650.
int at(int j, int k) { return (j + 65) * TUNNEL_COLUMNS + (k + 150); }

class Tables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_tables(); }
};

TEST_F(Tables, TunnelAngleSamples) {
    struct Case {
        int j, k, value;
    };
    // A full turn is 256 steps, counted clockwise from the left: the four diagonal neighbours of
    // the centre give 32, 97, 160 and 225, about 64 apart.
    const Case cases[] = {
        {0, -150, 1},    {0, 1, 129},  {-1, -1, 32},    {-1, 1, 97},   {1, -1, 225},
        {1, 1, 160},     {-65, -150, 17}, {69, 149, 146}, {-65, 0, 64}, {69, 0, 193},
        {0, 0, 1},       {0, 149, 129},
    };
    for (const Case& c : cases) EXPECT_EQ(tunnel_angle[at(c.j, c.k)], c.value) << "j " << c.j << " k " << c.k;
}

TEST_F(Tables, TunnelDepthSamples) {
    struct Case {
        int j, k, value;
    };
    const Case cases[] = {
        {0, -150, 91}, {0, 1, 64}, {1, 1, 144}, {30, 40, 145}, {-65, -150, 89}, {69, 149, 88}, {0, 0, 64},
    };
    for (const Case& c : cases) EXPECT_EQ(tunnel_depth[at(c.j, c.k)], c.value) << "j " << c.j << " k " << c.k;
}

TEST_F(Tables, CentreColumnRepeatsItsLeftNeighbour) {
    for (int j = -65; j <= 69; j++) {
        EXPECT_EQ(tunnel_angle[at(j, 0)], tunnel_angle[at(j, -1)]) << j;
        EXPECT_EQ(tunnel_depth[at(j, 0)], tunnel_depth[at(j, -1)]) << j;
    }
}

TEST_F(Tables, AngleQuartersCoverTheirRanges) {
    // Left half above and on the centre row 1..64, right half 65..192, lower left 193..255 and 0.
    for (int j = -65; j <= 69; j++)
        for (int k = -150; k <= 149; k++) {
            int a = tunnel_angle[at(j, k)];
            // Column 0 copies column -1, so it holds left-half values although k is not negative;
            // the test above covers it.
            if (k == 0) continue;
            if (k > 0)
                EXPECT_TRUE(a >= 65 && a <= 192) << j << "," << k;
            else if (j <= 0)
                EXPECT_TRUE(a >= 1 && a <= 64) << j << "," << k;
            else
                EXPECT_TRUE(a >= 193 || a == 0) << j << "," << k;
        }
}

TEST_F(Tables, SineTellingValues) {
    // One period spans 256 entries: index 32 is an eighth of a turn, 255 * 0.7071 = 180.3, stored
    // as 180.
    const int indices[] = {0, 1, 32, 64, 128, 129, 192, 255};
    const int values[] = {0, 6, 180, 255, 0, -6, -255, -6};
    for (int n = 0; n < 8; n++) EXPECT_EQ(sine_table[indices[n]], values[n]) << indices[n];
    EXPECT_EQ(*std::min_element(sine_table, sine_table + 256), -255);
    EXPECT_EQ(*std::max_element(sine_table, sine_table + 256), 255);
}

TEST_F(Tables, PathPoints) {
    struct Case {
        int i, x, y;
    };
    // Points 255 and 256 are one pixel apart, as are 511 and 0, so the two laps join and the whole
    // path closes without a jump.
    const Case cases[] = {{0, 142, 147}, {127, 144, 43}, {255, 141, 147}, {256, 141, 146}, {383, 209, 158}, {511, 141, 147}};
    for (const Case& c : cases) {
        EXPECT_EQ(path_x[c.i], c.x) << c.i;
        EXPECT_EQ(path_y[c.i], c.y) << c.i;
    }
}

TEST_F(Tables, PathRangesOfEachLap) {
    struct Lap {
        int first, x_min, x_max, y_min, y_max;
    };
    const Lap laps[] = {{0, 54, 227, 20, 147}, {256, 68, 230, 32, 174}};
    for (const Lap& lap : laps) {
        EXPECT_EQ(*std::min_element(path_x + lap.first, path_x + lap.first + 256), lap.x_min);
        EXPECT_EQ(*std::max_element(path_x + lap.first, path_x + lap.first + 256), lap.x_max);
        EXPECT_EQ(*std::min_element(path_y + lap.first, path_y + lap.first + 256), lap.y_min);
        EXPECT_EQ(*std::max_element(path_y + lap.first, path_y + lap.first + 256), lap.y_max);
    }
}

TEST_F(Tables, EveryFlareSpriteStaysOnScreen) {
    // The three sprites (65 x 65, 53 x 57, 43 x 44) placed at every path point.
    const int sizes[3][2] = {{65, 65}, {53, 57}, {43, 44}};
    int far_x = 0, far_y = 0;
    for (int i = 0; i < PATH_POINTS; i++)
        for (const auto& size : sizes) {
            EXPECT_GE(path_x[i], 0);
            EXPECT_GE(path_y[i], 0);
            EXPECT_LE(path_x[i] + size[0] - 1, SCREEN_WIDTH - 1) << i;
            EXPECT_LE(path_y[i] + size[1] - 1, SCREEN_HEIGHT - 1) << i;
            // The largest sprite alone sets the extremes: with the greatest x and y of both laps,
            // 230 + 64 = 294 and 174 + 64 = 238.
            if (size[0] == 65) {
                far_x = std::max(far_x, path_x[i] + 64);
                far_y = std::max(far_y, path_y[i] + 64);
            }
        }
    EXPECT_EQ(far_x, 294);
    EXPECT_EQ(far_y, 238);
}

TEST_F(Tables, PathOffsetsFollowTheRowLength) {
    const int32_t saved_pitch = screen_pitch;
    for (int32_t pitch : {320, 400, 1024}) {
        screen_pitch = pitch;
        // The offsets are computed from the pitch in force at the call, so each change of
        // screen_pitch needs a rebuild.
        build_path_offsets();
        int dx_min = 1000, dx_max = -1000, dy_min = 1000, dy_max = -1000;
        for (int i = 0; i < PATH_POINTS; i++) {
            // Integer division drops the fraction toward zero: x = 230 gives -70 / 3 = -23, where
            // rounding down would give -24. Point 0 at (142, 147) gives 18 / 3 = 6 and -27 / 3 =
            // -9.
            int dx = (160 - path_x[i]) / 3, dy = (120 - path_y[i]) / 3;
            ASSERT_EQ(path_offset[i], dx + dy * pitch) << "pitch " << pitch << " point " << i;
            dx_min = std::min(dx_min, dx), dx_max = std::max(dx_max, dx);
            dy_min = std::min(dy_min, dy), dy_max = std::max(dy_max, dy);
        }
        EXPECT_EQ(path_offset[0], 6 - 9 * pitch);
        EXPECT_EQ(dx_min, -23);
        EXPECT_EQ(dx_max, 35);
        EXPECT_EQ(dy_min, -18);
        EXPECT_EQ(dy_max, 33);
    }
    EXPECT_EQ(path_offset[0], -9210); // pitch 1024: 6 - 9 * 1024
    // Restoring the pitch alone would leave path_offset holding the values for 1024, hence the
    // rebuild after it.
    screen_pitch = saved_pitch;
    build_path_offsets();
}

} // namespace
