// The frame-rate overlay: the digits composed into the picture's slots for
// telling values (one after another on the same picture, so a stale slot
// shows), black as transparent, and nothing outside the 70 x 8 block at (1, 1).
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "tests/support/back_buffer.h"
#include "tests/support/picture_memory.h"

namespace {

enum { FPS_W = 170, FPS_H = 8, PITCH = 333 };
const uint32_t BACKGROUND = 0x00C0FFEEu;

// Label pixels and glyph pixels: distinct, luminance byte set, some exact black.
uint32_t label_pixel(int x, int y) {
    if (x >= 36 || (x + y) % 5 == 0) return 0;
    return 0x0A000000u | uint32_t(x + 1) << 8 | uint32_t(y + 1);
}
uint32_t glyph_pixel(int digit, int x, int y) {
    if (x == 9 || (x + y) % 4 == 0) return 0;
    return 0x0A000000u | uint32_t(digit + 1) << 16 | uint32_t(x + 1) << 8 | uint32_t(y + 1);
}

struct FpsPicture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(FPS_W * FPS_H, 0x55555555u); // slots hold rubbish
    PictureMemory memory{fps_surface, pixels.data()};
    FpsPicture() {
        for (int y = 0; y < FPS_H; y++) {
            for (int x = 0; x < 40; x++) pixels[y * FPS_W + x] = label_pixel(x, y);
            for (int d = 0; d < 10; d++)
                for (int x = 0; x < 10; x++) pixels[y * FPS_W + 70 + 10 * d + x] = glyph_pixel(d, x, y);
        }
    }
};

TEST(FpsOverlay, DigitsForTellingValues) {
    struct Case {
        uint32_t value;
        int hundreds, tens, ones; // -1: a blank slot
    };
    const Case cases[] = {
        {145, 1, 4, 5}, {0, -1, 0, 0}, {7, -1, 0, 7},   {60, -1, 6, 0},   {100, 1, 0, 0},
        {999, 9, 9, 9}, {1000, 9, 9, 9}, // no fourth digit: the most shown is 999
        {4294967295u, 9, 9, 9}, {7, -1, 0, 7},
    };
    FpsPicture picture;
    for (const Case& c : cases) {
        BackBuffer screen(PITCH, BACKGROUND);
        fps_value = c.value;
        draw_fps_overlay();

        const int digits[3] = {c.hundreds, c.tens, c.ones};
        std::vector<uint32_t> expected(screen.pixels.size(), BACKGROUND);
        for (int y = 0; y < FPS_H; y++) {
            for (int x = 0; x < 70; x++) {
                uint32_t p = label_pixel(x, y);
                if (x >= 40) {
                    int digit = digits[(x - 40) / 10];
                    p = digit < 0 ? 0 : glyph_pixel(digit, (x - 40) % 10, y);
                    EXPECT_EQ(picture.pixels[y * FPS_W + x], p) << "the picture keeps the digits, at " << x << "," << y;
                }
                if (p != 0) expected[size_t(1 + y) * PITCH + 1 + x] = p;
            }
        }
        for (size_t i = 0; i < screen.pixels.size(); i++)
            ASSERT_EQ(screen.pixels[i], expected[i]) << c.value << " at " << i % PITCH << "," << i / PITCH;
    }
    fps_value = 0;
}

} // namespace
