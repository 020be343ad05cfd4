// Picture loading: the bitmap decoder on small fixtures and damaged input,
// the luminance byte, and the load order with its failure texts. The
// committed pictures themselves are checked in tests/assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <memory>

#include "display/display.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/picture_memory.h"

namespace {

// ---------------------------------------------------------------------------
// Fixtures: bitmap resources (no file header) built byte by byte.

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Lowest byte first, as bitmap headers store their numbers: 0x112233 becomes 33 22 11 00. The
    // vector is not grown, so at + 4 must lie within it.
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}

// A bitmap resource of the given bits per pixel; pixel values are palette
// indices (4 and 8 bits) or 0xRRGGBB (24 bits), given top row first.
std::vector<uint8_t> make_bitmap(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                 const std::vector<uint32_t>& pixels, bool top_down = false) {
    // Stored rows are padded to a multiple of four bytes. Five pixels take 4 bytes at 4 bits, 8
    // bytes at 8 bits and 16 bytes at 24 bits.
    size_t row_bytes = (size_t(width) * bits + 31) / 32 * 4;
    size_t offset = 40 + palette.size() * 4;
    // The zero fill matters: it leaves the compression field at 0 (none), clears the padding, and
    // gives the 4-bit case below empty bytes to OR its halves into.
    std::vector<uint8_t> b(offset + row_bytes * height, 0);
    put32(b, 0, 40);
    put32(b, 4, uint32_t(width));
    // A negative height marks a bitmap whose first stored row is the top one.
    put32(b, 8, uint32_t(top_down ? -height : height));
    b[12] = 1;
    b[14] = uint8_t(bits);
    put32(b, 32, uint32_t(palette.size()));
    // Written lowest byte first, 0xRRGGBB lands as blue, green, red, 0, which is the order of a
    // palette entry.
    for (size_t i = 0; i < palette.size(); i++) put32(b, 40 + 4 * i, palette[i]);
    for (int y = 0; y < height; y++) {
        // Bottom-up storage turns the rows over: with a height of 3, picture row 0 goes into the
        // last stored row, 2.
        uint8_t* row = &b[offset + row_bytes * size_t(top_down ? y : height - 1 - y)];
        for (int x = 0; x < width; x++) {
            uint32_t v = pixels[size_t(y) * width + x];
            // The even pixel takes the high half of the byte and the odd one the low half: indices
            // 1 and 2 make 0x12.
            if (bits == 4) row[x / 2] |= (x & 1) ? uint8_t(v) : uint8_t(v << 4);
            if (bits == 8) row[x] = uint8_t(v);
            if (bits == 24) row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16);
        }
    }
    return b;
}

std::vector<uint32_t> decode(const std::vector<uint8_t>& bytes, int width, int height) {
    // Filled with a value whose top byte is not 0, so a pixel the decoder skipped does not pass
    // for black or any other colour of the fixtures.
    std::vector<uint32_t> out(size_t(width) * height, 0xDEADBEEFu);
    // An empty vector stands for a refusal, which the tests below check with empty() or through
    // the size.
    if (!platform_decode_picture(bytes.data(), bytes.size(), out.data(), width, height)) out.clear();
    return out;
}

TEST(BmpDecode, PalettedAndTrueColourRowsComeOutTopRowFirst) {
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    // Odd widths so every row carries padding.
    struct Case {
        const char* name;
        int bits;
        bool top_down;
    };
    const Case cases[] = {{"4-bit", 4, false}, {"8-bit", 8, false}, {"24-bit", 24, false}, {"8-bit top-down", 8, true}};
    // The three rows differ and none reads the same backwards, so a flipped or mirrored result
    // cannot match.
    const std::vector<uint32_t> indices = {1, 2, 3, 4, 0, 4, 3, 2, 1, 0, 0, 1, 1, 2, 4};
    for (const Case& c : cases) {
        std::vector<uint32_t> values = indices;
        if (c.bits == 24)
            for (uint32_t& v : values) v = palette[v];
        // At 24 bits the values are already colours, so the bitmap gets no palette and its pixels
        // follow the header directly.
        std::vector<uint8_t> bytes = make_bitmap(5, 3, c.bits, c.bits == 24 ? std::vector<uint32_t>{} : palette, values, c.top_down);
        std::vector<uint32_t> out = decode(bytes, 5, 3);
        ASSERT_EQ(out.size(), 15u) << c.name;
        for (size_t i = 0; i < 15; i++) EXPECT_EQ(out[i], palette[indices[i]]) << c.name << " pixel " << i;
    }
}

TEST(BmpDecode, ScalesToThePictureSize) {
    // 2 x 2 into 4 x 4: each pixel becomes a 2 x 2 block (nearest neighbour).
    const std::vector<uint32_t> colours = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    std::vector<uint32_t> out = decode(make_bitmap(2, 2, 24, {}, colours), 4, 4);
    ASSERT_EQ(out.size(), 16u);
    // Output pixel (3, 1) comes from source column 1, row 0, which is colours[1].
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(out[y * 4 + x], colours[(y / 2) * 2 + x / 2]) << x << "," << y;
}

TEST(BmpDecode, RefusesDamagedBitmapsWithoutReadingPastThem) {
    const std::vector<uint8_t> good = make_bitmap(7, 5, 8, std::vector<uint32_t>(256, 0x445566), std::vector<uint32_t>(35, 3));
    // The undamaged bitmap has to decode first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_EQ(decode(good, 7, 5).size(), 35u);
    // Every truncation fails cleanly (the copy is exact-sized, so a read past
    // it would be caught by the address sanitizer or valgrind).
    for (size_t length = 0; length < good.size(); length++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(length));
        EXPECT_TRUE(decode(cut, 7, 5).empty()) << "length " << length;
    }
    struct Damage {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Damage damages[] = {
        {"header size 12", 0, 12},  {"header past the end", 0, 100000}, {"width 0", 4, 0},
        {"negative width", 4, uint32_t(-7)}, {"height 0", 8, 0},   {"huge height", 8, 1u << 30},
        {"2 planes", 12, 2},        {"16 bits", 14, 16},              {"run-length compressed", 16, 1},
        {"300 colours", 32, 300},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = good;
        // Planes and bits per pixel are neighbouring 16-bit fields. A 32-bit write at 12 would
        // also overwrite the bits per pixel, and the case would no longer test one damage alone.
        if (d.at == 12 || d.at == 14) bad[d.at] = uint8_t(d.value), bad[d.at + 1] = uint8_t(d.value >> 8);
        else put32(bad, d.at, d.value);
        EXPECT_TRUE(decode(bad, 7, 5).empty()) << d.name;
    }
    std::vector<uint32_t> out(4);
    // The arguments are checked too: no data despite a size of 100, and then a good bitmap asked
    // for at a width of 0.
    EXPECT_FALSE(platform_decode_picture(nullptr, 100, out.data(), 2, 2));
    EXPECT_FALSE(platform_decode_picture(good.data(), good.size(), out.data(), 0, 2));
}

// ---------------------------------------------------------------------------
// Luminance

TEST(Luminance, TopByteIsTheMeanOfTheChannels) {
    struct Case {
        uint32_t in, out;
    };
    // The mean is rounded down: 0x102030 gives (16 + 32 + 48) / 3 = 32 = 0x20, and 0xFF0000 gives
    // 255 / 3 = 85 = 0x55.
    const Case cases[] = {
        {0xFFFFFF, 0xFFFFFFFFu}, // white: all 32 bits set
        {0x0A0A0A, 0x0A0A0A0Au}, // the FPS outline grey stays visible
        {0x010000, 0x00010000u}, // luminance 0 but still nonzero
        {0x000000, 0x00000000u}, // black is exactly 0
        {0xFF0000, 0x55FF0000u},
        {0x7F000000, 0x00000000u}, // a stale top byte is replaced
        {0xAB102030, 0x20102030u},
    };
    std::vector<uint32_t> pixels;
    for (const Case& c : cases) pixels.push_back(c.in);
    // All the cases form one picture a single row high, so one call encodes them in place and
    // pixels[i] still belongs to cases[i].
    Picture picture = {nullptr, int(pixels.size()), 1, "TEST"};
    PictureMemory memory(picture, pixels.data());
    encode_luminance_alpha(picture);
    for (size_t i = 0; i < pixels.size(); i++) EXPECT_EQ(pixels[i], cases[i].out) << std::hex << cases[i].in;
}

// ---------------------------------------------------------------------------
// Loading the seven pictures

Picture* const pictures[7] = {&texture_surface, &logo_surface, &lens_surface, &font_surface,
                              &frame_surface,   &heart_surface, &fps_surface};
// In the same order as pictures, since the tests use one index for both. The texts are compared
// character for character, line break included.
const char* const load_failures[7] = {
    "-> Can't load texture gfx <-\n", "-> Can't load logo gfx <-\n",   "-> Cant't load lens gfx <-\n",
    "-> Can't load font gfx <-\n",    "-> Can't load border gfx <-\n", "-> Can't load heart gfx <-\n",
    "-> Can't load fps gfx <-\n",
};
// Loading cannot produce this value. A decoded pixel has a top byte of 0, and with its luminance
// these channels would get (255 + 238 + 17) / 3 = 0xAA on top, not 0xC0. A pixel that still holds
// it was never written.
const uint32_t SENTINEL = 0xC0FFEE11u;

TEST(PictureList, NamesEachPictureAsTheDisplayDoes) {
    const char* const names[7] = {"texture_surface", "logo_surface",  "lens_surface", "font_surface",
                                  "frame_surface",   "heart_surface", "fps_surface"};
    const char* const resources[7] = {"TEXTURE", "LOGO", "LENS", "TEXT", "RAHMEN", "HERZ", "FPS"};
    for (int i = 0; i < 7; i++) {
        // Addresses are compared, so the list must hold the very objects the display names, not
        // copies with equal contents.
        EXPECT_EQ(&display_pictures[i], pictures[i]) << names[i];
        EXPECT_STREQ(picture_list[i].surface, names[i]);
        EXPECT_STREQ(pictures[i]->resource, resources[i]);
        EXPECT_EQ(pictures[i]->width, picture_list[i].width) << names[i];
        EXPECT_EQ(pictures[i]->height, picture_list[i].height) << names[i];
    }
}

// The seven pictures on buffers of our own (no display), put back afterwards.
class Loading : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        for (int i = 0; i < 7; i++) {
            // The buffer gets its full size before its address is handed over; resizing it later
            // could move it away from the picture that uses it.
            memory[i].assign(size_t(pictures[i]->width) * pictures[i]->height, SENTINEL);
            stand_ins[i] = std::make_unique<PictureMemory>(*pictures[i], memory[i].data());
        }
    }
    void TearDown() override {
        // The pictures are put back while the buffers still exist.
        for (auto& stand_in : stand_ins) stand_in.reset();
        // Resource overrides and recorded error boxes must not carry over into the next test or
        // the next round of a loop.
        headless_reset();
    }
    // Declared before stand_ins: members are destroyed in reverse order, so the buffers outlive
    // the objects that point at them.
    std::vector<uint32_t> memory[7];
    std::unique_ptr<PictureMemory> stand_ins[7];
};

TEST_F(Loading, AllSevenDecodeThenGetTheirLuminance) {
    ASSERT_TRUE(load_pictures());
    EXPECT_TRUE(headless_error_boxes().empty());
    for (int i = 0; i < 7; i++) {
        const uint8_t* data;
        size_t size;
        ASSERT_TRUE(platform_resource_find(pictures[i]->resource, &data, &size));
        std::vector<uint8_t> bytes(data, data + size);
        // The expected pixels come from the same resource, decoded separately, with the luminance
        // worked out here rather than by the code under test.
        std::vector<uint32_t> expected = decode(bytes, pictures[i]->width, pictures[i]->height);
        ASSERT_EQ(expected.size(), memory[i].size()) << pictures[i]->resource;
        for (uint32_t& p : expected) {
            uint32_t sum = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
            // OR is enough, because the decoder leaves the top byte at 0.
            p |= (sum / 3) << 24;
        }
        EXPECT_TRUE(expected == memory[i]) << pictures[i]->resource;
    }
}

TEST_F(Loading, AMissingPictureStopsWithItsTextAndLoadsNoLaterOne) {
    for (int missing = 0; missing < 7; missing++) {
        SetUp();
        // Null data of size 0 makes the lookup of this one resource fail; the other six stay as
        // they are.
        headless_override_resource(pictures[missing]->resource, nullptr, 0);
        EXPECT_FALSE(load_pictures());
        ASSERT_EQ(headless_error_boxes().size(), 1u) << missing;
        EXPECT_EQ(headless_error_boxes()[0], load_failures[missing]);
        for (int i = 0; i < 7; i++) {
            bool untouched = std::all_of(memory[i].begin(), memory[i].end(), [](uint32_t p) { return p == SENTINEL; });
            // With picture 2 missing, 0 and 1 are decoded while 2 to 6 keep the sentinel: the
            // failing picture's own buffer is not written either.
            EXPECT_EQ(untouched, i >= missing) << "missing " << missing << ", picture " << i;
            // No luminance pass runs before all seven are in.
            if (i < missing) {
                EXPECT_TRUE(std::all_of(memory[i].begin(), memory[i].end(), [](uint32_t p) { return p >> 24 == 0; }));
            }
        }
        TearDown();
    }
}

TEST_F(Loading, AnUndecodablePictureFailsLikeAMissingOne) {
    // Longer than the 40-byte header, so its length alone does not rule it out. The first four
    // bytes read as a header size of 0x030201, far past the end of the data.
    const uint8_t junk[64] = {1, 2, 3};
    headless_override_resource("RAHMEN", junk, sizeof junk);
    EXPECT_FALSE(load_pictures());
    ASSERT_EQ(headless_error_boxes().size(), 1u);
    // The text is the one for a missing border picture: the message does not tell a failed lookup
    // from a failed decode.
    EXPECT_EQ(headless_error_boxes()[0], "-> Can't load border gfx <-\n");
}

} // namespace
