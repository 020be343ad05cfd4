// The closing wipe: the rows of the midpoint circle for telling radii, the
// 8-bit radius, the row extent rule and the opaque span copies from the end
// picture. A synthetic end picture; the back buffer has longer rows.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "tests/support/back_buffer.h"
#include "tests/support/picture_memory.h"

namespace {

enum { PITCH = 330 };
const uint32_t EFFECTS = 0x00123456u;

// An end picture whose every pixel is different and carries a luminance byte.
struct EndPicture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(320 * 240);
    PictureMemory memory{heart_surface, pixels.data()};
    EndPicture() {
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = 0xAB000000u | uint32_t(i + 1);
    }
};

TEST(ClosingWipe, RowsOfTheCircle) {
    struct Case {
        int radius;
        int first_row;               // rows first_row .. get `lefts` in turn
        std::vector<int32_t> lefts;
        int marked_from, marked_to;  // every row in this range has a span, no other row
    };
    const Case cases[] = {
        {0, 120, {160}, 120, 120},
        {1, 119, {159, 159, 159}, 119, 121},
        {2, 118, {158, 158, 158, 158, 158}, 118, 122},
        {3, 117, {158, 157, 157, 157, 157, 157, 158}, 117, 123},
        {10, 110, {156, 154, 153, 152, 151, 151, 150, 150, 150, 150, 150, 150, 150, 150, 150, 151, 151, 152, 153, 154, 156},
         110, 130},
        {100, 20, {150, 142, 137, 133, 130}, 20, 220},
        {100, 216, {130, 133, 137, 142, 150}, 20, 220},
        {160, 0, {53, 52, 51, 50}, 0, 239},
        {160, 236, {49, 50, 51, 52}, 0, 239},
        {199, 0, {1, 0, 0, 0}, 0, 239},
        {199, 236, {0, 0, 0, 0}, 0, 239},
        {200, 0, {0}, 0, 239},
        {255, 0, {0}, 0, 239},
        {uint8_t(199 + 61), 116, {158, 157, 156, 156, 156, 156, 156, 157, 158}, 116, 124}, // 260 wraps to 4
    };
    for (const Case& c : cases) {
        BackBuffer screen(PITCH, EFFECTS);
        EndPicture end;
        draw_closing_wipe(uint8_t(c.radius));
        for (size_t i = 0; i < c.lefts.size(); i++)
            EXPECT_EQ(wipe_row_left[c.first_row + i], c.lefts[i]) << "radius " << c.radius << " row " << c.first_row + i;
        for (int row = 0; row < 240; row++) {
            bool marked = row >= c.marked_from && row <= c.marked_to;
            EXPECT_EQ(wipe_row_left[row] != WIPE_ROW_EMPTY, marked) << "radius " << c.radius << " row " << row;
        }
        if (c.radius >= 200) {
            for (int32_t left : wipe_row_left) ASSERT_EQ(left, 0) << c.radius;
        }
    }
}

TEST(ClosingWipe, ExtentRule) {
    for (int32_t& left : wipe_row_left) left = WIPE_ROW_EMPTY;
    set_wipe_extent(-40, 5);
    set_wipe_extent(77, 239);
    set_wipe_extent(12, -1);
    set_wipe_extent(12, 240);
    EXPECT_EQ(wipe_row_left[5], 0) << "a negative edge is the whole row";
    EXPECT_EQ(wipe_row_left[239], 77);
    for (int row = 0; row < 239; row++)
        if (row != 5) {
            EXPECT_EQ(wipe_row_left[row], WIPE_ROW_EMPTY) << row;
        }
}

// What the screen shows after a wipe of each radius: the end picture exactly
// inside each row's span, the effects elsewhere, nothing in the rows' tails.
TEST(ClosingWipe, CopiesTheSpansFromTheEndPicture) {
    for (int radius : {0, 1, 3, 100, 199, 200}) {
        BackBuffer screen(PITCH, EFFECTS);
        EndPicture end;
        draw_closing_wipe(uint8_t(radius));
        size_t copied = 0;
        for (int y = 0; y < 240; y++) {
            int32_t left = wipe_row_left[y];
            for (int x = 0; x < PITCH; x++) {
                bool inside = left != WIPE_ROW_EMPTY && x >= left && x <= 319 - left;
                uint32_t expected = inside ? end.pixels[y * 320 + x] : EFFECTS;
                ASSERT_EQ(screen.pixels[size_t(y) * PITCH + x], expected) << radius << " at " << x << "," << y;
                copied += inside;
            }
        }
        for (size_t i = size_t(PITCH) * 240; i < screen.pixels.size(); i++) ASSERT_EQ(screen.pixels[i], EFFECTS);
        if (radius == 0) {
            EXPECT_EQ(copied, 0u) << "row 120 is marked, but its span is empty";
        }
        if (radius == 1) {
            EXPECT_EQ(copied, 6u) << "columns 159 and 160 of rows 119..121";
        }
        if (radius == 199) {
            EXPECT_EQ(copied, 320u * 240u - 2u) << "row 0's outermost pixels keep the effects";
        }
        if (radius == 200) {
            EXPECT_EQ(copied, 320u * 240u);
        }
    }
}

} // namespace
