// The tunnel pass with its disc, drawn into a back buffer whose rows may be
// longer than the screen.
#include <gtest/gtest.h>

#include <vector>
#include <memory>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"
#include "tests/support/back_buffer.h"
#include "tests/support/picture_memory.h"

namespace {

// Draws the tunnel into a marked back buffer and compares each pixel with a texel looked up
// independently through the same tables. The pass takes its input from globals (the tables, the
// texture surface, rotate_offset and move_offset), so the fixture sets these up before each test
// and restores the offsets afterwards. The marker can be told from drawn pixels because texels
// have the top byte 0x80 and the disc is 0.
const uint32_t UNTOUCHED = 0xDEADBEEFu;

// A back buffer filled with UNTOUCHED and a texture of distinct texels;
// everything is put back afterwards.
class Tunnel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_tables(); }

    void SetUp() override {
        saved_rotate = rotate_offset;
        saved_move = move_offset;

        texture.resize(256 * 256);
        // Every texel distinct, with a nonzero top byte, so a wrong index or a
        // dropped top byte shows.
        for (uint32_t i = 0; i < texture.size(); i++) texture[i] = 0x80000000u | (i * 2654435761u >> 8);
        // The surface is given a pointer into the vector, so the texture must have its final size
        // by now; a later resize could move the texels.
        texture_memory = std::make_unique<PictureMemory>(texture_surface, texture.data());
    }

    void TearDown() override {
        texture_memory.reset();
        rotate_offset = saved_rotate;
        move_offset = saved_move;
    }

    void use_pitch(int32_t pitch) { back.reset(pitch, UNTOUCHED); }
    uint32_t back_at(int x, int y) { return back.at(x, y); }

    // The disc is centred on (160, 70), where the tables have j = 0 and k = 0. Its rows are 5, 7,
    // five times 9, 7 and 5 pixels wide, 69 in all, the count the sampling test expects.
    static bool in_disc(int x, int y) {
        int half = (y == 66 || y == 74) ? 2 : (y == 67 || y == 73) ? 3 : (y >= 68 && y <= 72) ? 4 : -1;
        return half >= 0 && x >= 160 - half && x <= 160 + half;
    }

    std::vector<uint32_t> texture;
    BackBuffer back{SCREEN_WIDTH, UNTOUCHED};
    std::unique_ptr<PictureMemory> texture_memory;
    uint8_t saved_rotate, saved_move;
};

TEST_F(Tunnel, SamplesTheTextureThroughTheTables) {
    struct Case {
        uint8_t rotate, move;
        int32_t pitch;
    };
    const Case cases[] = {{0, 0, 320}, {0, 0, 400}, {37, 201, 320}, {255, 1, 333}};
    for (const Case& c : cases) {
        use_pitch(c.pitch);
        rotate_offset = c.rotate;
        move_offset = c.move;
        draw_tunnel();
        int disc = 0;
        for (int r = 0; r < TUNNEL_ROWS; r++)
            for (int col = 0; col < TUNNEL_COLUMNS; col++) {
                int x = 10 + col, y = 5 + r;
                if (in_disc(x, y)) {
                    ASSERT_EQ(back_at(x, y), 0u) << x << "," << y;
                    disc++;
                    continue;
                }
                int i = r * TUNNEL_COLUMNS + col;
                // Both sums wrap at 256, the texture's side. With offsets 37 and 201, the pixel at
                // (10, 70) has angle 1 and depth 91, so u = 38, v = 292 - 256 = 36 and the texel
                // is 36 * 256 + 38 = 9254.
                uint32_t u = uint8_t(tunnel_angle[i] + c.rotate), v = uint8_t(tunnel_depth[i] + c.move);
                ASSERT_EQ(back_at(x, y), texture[v * 256 + u]) << x << "," << y << " pitch " << c.pitch;
            }
        EXPECT_EQ(disc, 69);
    }
}

TEST_F(Tunnel, IgnoresWholeTurnsOfTheOffsets) {
    rotate_offset = 10;
    move_offset = 20;
    draw_tunnel();
    // This has to be a copy, since the second pass draws over the same buffer.
    std::vector<uint32_t> first = back.pixels;
    rotate_offset = uint8_t(10 + 256);
    move_offset = uint8_t(20 + 256);
    draw_tunnel();
    EXPECT_EQ(back.pixels, first);
}

TEST_F(Tunnel, WritesOnlyItsRectangle) {
    use_pitch(336);
    draw_tunnel();
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < 336; x++) {
            // The limits are the origin plus the table's size: 10 + 300 - 1 = 309 and 5 + 135 - 1
            // = 139. Running x up to 335 also covers the tail of each longer row.
            bool inside = x >= 10 && x <= 309 && y >= 5 && y <= 139;
            if (!inside) {
                ASSERT_EQ(back_at(x, y), UNTOUCHED) << x << "," << y;
            }
            else ASSERT_NE(back_at(x, y), UNTOUCHED) << x << "," << y;
        }
    EXPECT_TRUE(back.guard_is(UNTOUCHED));
}

} // namespace
