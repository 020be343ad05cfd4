// The lens flares: the luminance blend with its flooring shift, the three
// sprites' rectangles in the picture and on the screen, and their order.
// A synthetic LENS picture and path points set by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"
#include "tests/support/back_buffer.h"
#include "tests/support/picture_memory.h"

namespace {

enum { LENS_W = 166, LENS_H = 65 };

// The LENS picture and the path, replaced while the test runs.
struct Stage {
    std::vector<uint32_t> lens = std::vector<uint32_t>(LENS_W * LENS_H, 0);
    PictureMemory lens_memory{lens_surface, lens.data()};
    int32_t saved_x[PATH_POINTS], saved_y[PATH_POINTS];
    Stage() {
        std::memcpy(saved_x, path_x, sizeof saved_x);
        std::memcpy(saved_y, path_y, sizeof saved_y);
    }
    ~Stage() {
        std::memcpy(path_x, saved_x, sizeof saved_x);
        std::memcpy(path_y, saved_y, sizeof saved_y);
    }
    uint32_t& at(int x, int y) { return lens[y * LENS_W + x]; }
    // The small, medium and large flares at path points 10, 20 and 30.
    void place(int sx, int sy, int mx, int my, int lx, int ly) {
        path_x[10] = sx, path_y[10] = sy;
        path_x[20] = mx, path_y[20] = my;
        path_x[30] = lx, path_y[30] = ly;
        path_pos_a = 10, path_pos_b = 20, path_pos_c = 30;
    }
};

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

TEST(LensFlares, BlendByLuminanceWithFlooringShift) {
    struct Case {
        uint32_t luminance, sprite, screen, expected;
    };
    const Case cases[] = {
        {1, rgb(99, 200, 0), rgb(100, 100, 100), rgb(99, 100, 99)}, // the shift floors toward minus infinity
        {255, rgb(0, 200, 128), rgb(200, 0, 128), rgb(0, 199, 128)},
        {128, rgb(255, 0, 10), rgb(0, 255, 10), rgb(127, 127, 10)},
        {0, rgb(1, 0, 0), rgb(7, 8, 9), rgb(7, 8, 9)}, // dark enough to be luminance 0: no effect
        {0, 0, rgb(7, 8, 9), rgb(7, 8, 9)},            // black: the screen shows through
    };
    for (const Case& c : cases) {
        BackBuffer screen(320, 0xAB000000u | c.screen);
        Stage stage;
        stage.at(122, 0) = c.luminance << 24 | c.sprite; // the small flare's first pixel
        stage.place(100, 50, 54, 20, 230, 174);
        draw_lens_flares();
        EXPECT_EQ(screen.at(100, 50), c.expected) << "L " << c.luminance << " written with top byte 0";
        EXPECT_EQ(screen.at(101, 50), 0x00000000u | c.screen) << "under black sprite pixels";
    }
}

TEST(LensFlares, SpriteRectanglesLandAtTheirPathPoints) {
    BackBuffer screen(336, 0x00101010u);
    Stage stage;
    struct Sprite {
        int x0, w, h, screen_x, screen_y;
    };
    const Sprite sprites[] = {{122, 43, 44, 54, 20}, {65, 53, 57, 120, 100}, {0, 65, 65, 230, 174}};
    // Everything the pass must not read is bright.
    for (int y = 0; y < LENS_H; y++) {
        for (int x = 118; x <= 121; x++) stage.at(x, y) = 0xFFFFFFFFu;
        stage.at(165, y) = 0xFFFFFFFFu;
    }
    for (const Sprite& s : sprites) {
        for (int y = s.h; y < LENS_H; y++)
            for (int x = 0; x < s.w; x++) stage.at(s.x0 + x, y) = 0xFFFFFFFFu;
        stage.at(s.x0, 0) = 0xFFFFFFFFu;
        stage.at(s.x0 + s.w - 1, s.h - 1) = 0xFFFFFFFFu;
    }
    stage.place(54, 20, 120, 100, 230, 174);
    draw_lens_flares();
    std::vector<uint32_t> expected(screen.pixels.size(), 0x00101010u);
    for (const Sprite& s : sprites) {
        expected[size_t(s.screen_y) * 336 + s.screen_x] = 0x00FEFEFEu;
        expected[size_t(s.screen_y + s.h - 1) * 336 + s.screen_x + s.w - 1] = 0x00FEFEFEu;
    }
    for (size_t i = 0; i < expected.size(); i++)
        ASSERT_EQ(screen.pixels[i], expected[i]) << "at " << i % 336 << "," << i / 336;
}

TEST(LensFlares, SmallMediumLargeInThatOrder) {
    BackBuffer screen(320, 0);
    Stage stage;
    stage.at(122, 0) = 0xFF000000u | rgb(255, 0, 0); // small
    stage.at(65, 0) = 0x80000000u | rgb(0, 255, 0);  // medium
    stage.at(0, 0) = 0x40000000u | rgb(0, 0, 255);   // large
    stage.place(150, 60, 150, 60, 150, 60);
    draw_lens_flares();
    EXPECT_EQ(screen.at(150, 60), rgb(95, 95, 63));
}

} // namespace
