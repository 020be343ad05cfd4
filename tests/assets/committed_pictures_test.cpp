// The committed pictures, read back from the embedded resources through the
// intro's own decoder: their stored format and sizes, and the layouts the
// passes rely on (the border's transparent window, the flare sprites, the
// frame-rate glyphs, the scroller's lines with their markers).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "display/picture_list.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// Looks up each embedded picture and checks it in two forms: the raw header bytes, read as
// little-endian fields, and the pixels the decoder makes of them. The pixel tests get their data
// from picture(), which returns an empty vector when the lookup or the decoding fails, so they
// assert the pixel count before they index anything. The layouts are written out as column and row
// numbers, so a picture redrawn with another layout needs new numbers here as well. Each test
// resets the headless platform itself or through picture(), so they can run in any order.
uint32_t read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// The picture of the list as the intro decodes it (before its luminance
// byte): 0xRRGGBB.
std::vector<uint32_t> picture(int which) {
    // The index is not checked: callers pass a value from 0 to PICTURE_COUNT - 1.
    const PictureEntry& p = picture_list[which];
    headless_reset();
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::vector<uint32_t> pixels(size_t(p.width) * p.height);
    // The decoder runs only once the lookup has filled in data and size. Either failure empties
    // the result, because a buffer left full of zeros would pass for a black picture.
    if (!platform_resource_find(p.resource, &data, &size) ||
        !platform_decode_picture(data, size, pixels.data(), p.width, p.height))
        pixels.clear();
    return pixels;
}

TEST(CommittedPictures, StoredAsUncompressedBottomUpBitmapsOfTheirSize) {
    headless_reset();
    for (int which = 0; which < PICTURE_COUNT; which++) {
        const PictureEntry& s = picture_list[which];
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(platform_resource_find(s.resource, &data, &size)) << s.resource;
        EXPECT_EQ(size, size_t(picture_resource_bytes(s))) << s.resource;
        // An ASSERT, because the header reads below reach up to byte 19 and must not run on a
        // shorter resource.
        ASSERT_GE(size, 40u);
        // The resource starts directly at the 40-byte info header, without the 14-byte header of a
        // .bmp file.
        EXPECT_EQ(read32(data), 40u) << s.resource;
        EXPECT_EQ(int32_t(read32(data + 4)), s.width) << s.resource;
        EXPECT_EQ(int32_t(read32(data + 8)), s.height) << s.resource << ": positive, rows bottom-up";
        EXPECT_EQ(data[14], s.bits) << s.resource;
        EXPECT_EQ(read32(data + 16), 0u) << s.resource << ": no compression";
        EXPECT_EQ(picture(which).size(), size_t(s.width) * s.height) << s.resource << " decodes";
    }
}

TEST(CommittedPictures, IconIsAWhole32By32TrueColourBmpFile) {
    headless_reset();
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(platform_resource_find("IDI_MAIN_ICON", &data, &size));
    // File header, info header and pixels: 14 + 40 + 3072 = 3126 bytes. A row of 32 * 3 = 96 bytes
    // is already a multiple of four, so there is no padding to count.
    ASSERT_EQ(size, 14u + 40u + 32u * 32u * 3u);
    EXPECT_EQ(data[0], 'B');
    EXPECT_EQ(data[1], 'M');
    EXPECT_EQ(read32(data + 2), size);
    EXPECT_EQ(read32(data + 10), 54u);
    std::vector<uint32_t> pixels(32 * 32);
    // The decoder expects a bitmap that starts at its info header, so the 14 bytes of file header
    // are skipped.
    ASSERT_TRUE(platform_decode_picture(data + 14, size - 14, pixels.data(), 32, 32));
    EXPECT_GT(std::set<uint32_t>(pixels.begin(), pixels.end()).size(), 100u) << "a picture, not a flat square";
}

TEST(CommittedPictures, TextureUsesItsWholePaletteAndTilesSeamlessly) {
    std::vector<uint32_t> t = picture(PICTURE_TEXTURE);
    ASSERT_EQ(t.size(), 65536u);
    EXPECT_EQ(std::set<uint32_t>(t.begin(), t.end()).size(), 256u);
    // The step across the wrap (column 255 to 0, row 255 to 0) is no harsher
    // than the steps between neighbours inside the picture.
    auto step = [&](int x0, int y0, int x1, int y1) {
        // The step is the sum of the three channel differences, 0 to 765: 0x102030 against
        // 0x112233 gives 1 + 2 + 3 = 6.
        uint32_t a = t[y0 * 256 + x0], b = t[y1 * 256 + x1];
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        return double(d);
    };
    double inside_x = 0, wrap_x = 0, inside_y = 0, wrap_y = 0;
    for (int n = 0; n < 256; n++) {
        // A row has 255 inner steps but one wrap step. Dividing by 255 adds the row's average
        // step, so inside_x and wrap_x are both sums of 256 comparable values.
        for (int x = 0; x < 255; x++) inside_x += step(x, n, x + 1, n) / 255.0;
        wrap_x += step(255, n, 0, n);
        for (int y = 0; y < 255; y++) inside_y += step(n, y, n, y + 1) / 255.0;
        wrap_y += step(n, 255, n, 0);
    }
    EXPECT_LT(wrap_x, 2.0 * inside_x);
    EXPECT_LT(wrap_y, 2.0 * inside_y);
}

TEST(CommittedPictures, BorderIsTransparentOnlyInsideTheTunnel) {
    std::vector<uint32_t> frame = picture(PICTURE_RAHMEN);
    ASSERT_EQ(frame.size(), 320u * 140u);
    int black = 0;
    for (int y = 0; y < 140; y++)
        for (int x = 0; x < 320; x++) {
            // Only an exact 0 counts as transparent; a pixel of 0x010101 still belongs to the
            // border.
            if (frame[y * 320 + x] != 0) continue;
            black++;
            ASSERT_TRUE(x >= 10 && x <= 309 && y >= 5 && y <= 139) << "exact black at " << x << "," << y;
        }
    // The allowed window is 300 x 135 = 40500 pixels, so more than 30000 black ones means about
    // three quarters of it are open.
    EXPECT_GT(black, 300 * 100) << "the tunnel shows through a wide window";
}

TEST(CommittedPictures, FlareSpritesFadeToBlackInsideTheirRectangles) {
    std::vector<uint32_t> lens = picture(PICTURE_LENS);
    ASSERT_EQ(lens.size(), 166u * 65u);
    struct Sprite {
        int left, width, height;
    };
    // The sprites cover columns 0..64, 65..117 and 122..164. Columns 118..121 and 165 belong to
    // none, nor do the rows below the two shorter sprites, and all of these must be black.
    const Sprite sprites[] = {{0, 65, 65}, {65, 53, 57}, {122, 43, 44}};
    auto luminance = [](uint32_t p) { return ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3; };
    for (int y = 0; y < 65; y++)
        for (int x = 0; x < 166; x++) {
            const Sprite* owner = nullptr;
            for (const Sprite& s : sprites)
                if (x >= s.left && x < s.left + s.width && y < s.height) owner = &s;
            bool rim = owner && (x == owner->left || x == owner->left + owner->width - 1 || y == 0 || y == owner->height - 1);
            if (!owner || rim) {
                ASSERT_EQ(lens[y * 166 + x], 0u) << "not black at " << x << "," << y;
            }
        }
    for (const Sprite& s : sprites) {
        // The middle pixel of each sprite; for the second it is row 28, column 65 + 26 = 91.
        uint32_t core = lens[(s.height / 2) * 166 + s.left + s.width / 2];
        EXPECT_GE(luminance(core), 240u) << "a bright core in the sprite at " << s.left;
    }
}

TEST(CommittedPictures, FrameRateLabelAndDigitsInTheirColumns) {
    std::vector<uint32_t> fps = picture(PICTURE_FPS);
    ASSERT_EQ(fps.size(), 170u * 8u);
    const uint32_t WHITE = 0xFFFFFF, OUTLINE = 0x0A0A0A;
    // Positions outside the picture read as black, so a white pixel on the picture's edge fails
    // the outline check below.
    auto px = [&](int x, int y) { return (x < 0 || y < 0 || x >= 170 || y >= 8) ? 0u : fps[y * 170 + x]; };
    std::vector<std::vector<uint32_t>> glyphs;
    for (int x = 0; x < 170; x++) {
        for (int y = 0; y < 8; y++) {
            uint32_t p = px(x, y);
            ASSERT_TRUE(p == 0 || p == WHITE || p == OUTLINE) << std::hex << p << " at " << std::dec << x << "," << y;
            if (x >= 36 && x < 70) {
                ASSERT_EQ(p, 0u) << "gap and digit slots are black at " << x << "," << y;
            }
            if (p == WHITE) {
                // Every white pixel is ringed by its outline: no black touches it.
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) ASSERT_NE(px(x + dx, y + dy), 0u) << "outline at " << x << "," << y;
            }
        }
    }
    for (int d = 0; d < 10; d++) {
        std::vector<uint32_t> cell;
        // Digit d fills ten columns from 70 + 10 * d: digit 7 is columns 140..149.
        for (int y = 0; y < 8; y++)
            for (int x = 70 + 10 * d; x < 80 + 10 * d; x++) cell.push_back(px(x, y));
        EXPECT_TRUE(std::count(cell.begin(), cell.end(), WHITE) > 5) << "digit " << d;
        for (const auto& other : glyphs) EXPECT_NE(cell, other) << "digit " << d << " looks like another";
        glyphs.push_back(cell);
    }
    int label_white = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 36; x++) label_white += px(x, y) == WHITE;
    EXPECT_GT(label_white, 30) << "the label FPS:";
}

TEST(CommittedPictures, EveryTextLineHasItsMarkerAndCentredGreyText) {
    std::vector<uint32_t> text = picture(PICTURE_TEXT);
    ASSERT_EQ(text.size(), 260u * 736u);
    for (uint32_t p : text) {
        uint32_t grey = p & 0xFF;
        // Equal channels and a zero top byte, with a level that is a multiple of 17: 0, 17, 34 up
        // to 255.
        ASSERT_TRUE(p == grey * 0x010101u && grey % 17 == 0) << std::hex << p << ": one of the 16 grey levels";
    }
    for (int line = 0; line < 32; line++) {
        // 5980 is 23 rows of 260 pixels, and 32 such lines make up the 736 rows.
        const uint32_t* rows = &text[size_t(line) * 5980];
        // The marker is the run of nonblack pixels at the start of the line's first row; k is its
        // length and so the column of the black pixel that ends it.
        int k = 0;
        while (k < 129 && rows[k] != 0) k++;
        ASSERT_LE(k, 100) << "line " << line << ": marker ends with a black pixel within its first 101 columns";
        ASSERT_EQ(rows[k], 0u);
        // Words must keep clear of the marker and its end pixel, and by the same margin on the
        // right. A marker of 40 pixels gives m = 41 and leaves columns 41..218.
        int m = k + 1;
        // An empty range: ink_right is still -1 afterwards when the line has no ink.
        int ink_left = 260, ink_right = -1;
        for (int r = 0; r < 23; r++)
            for (int c = 0; c < 260; c++) {
                if (r == 0 && c < k) continue; // the marker itself
                if (rows[r * 260 + c] == 0) continue;
                ASSERT_TRUE(c >= m && c <= 259 - m) << "line " << line << ": ink at column " << c << " outside " << m << ".." << 259 - m;
                ink_left = std::min(ink_left, c);
                ink_right = std::max(ink_right, c);
            }
        if (line < 2) {
            EXPECT_EQ(ink_right, -1) << "line " << line << " is blank";
            continue;
        }
        ASSERT_GE(ink_right, 0) << "line " << line << " carries words";
        int gap_left = ink_left - m, gap_right = (259 - m) - ink_right;
        // An odd number of free columns cannot be split evenly, so the two gaps may differ by one.
        EXPECT_LE(std::abs(gap_left - gap_right), 1) << "line " << line << " is centred";
        // The marker's length has to follow the width of the words: a marker too short for them
        // would leave wide gaps on both sides and still pass the centring check.
        EXPECT_LE(std::min(gap_left, gap_right), 1) << "line " << line << ": the marker fits the words";
    }
}

} // namespace
