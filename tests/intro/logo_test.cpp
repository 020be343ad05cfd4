// The two plain picture passes: the logo band copied opaque, and the frame
// overlay with exact black transparent.
#include <gtest/gtest.h>

#include <vector>
#include <memory>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "tests/support/back_buffer.h"
#include "tests/support/picture_memory.h"

namespace {

// No test picture contains this value, so a pixel that still holds it was not written.
const uint32_t UNTOUCHED = 0xDEADBEEFu;

// A back buffer filled with UNTOUCHED; the pictures are put back afterwards.
class PicturePasses : public ::testing::Test {
protected:
    void TearDown() override {
        logo_memory.reset();
        frame_memory.reset();
    }
    void use_pitch(int32_t pitch) { back.reset(pitch, UNTOUCHED); }
    uint32_t back_at(int x, int y) { return back.at(x, y); }

    BackBuffer back{SCREEN_WIDTH, UNTOUCHED};
    // Each test fills just one of these once its pixels exist; resetting the empty one in TearDown
    // does nothing.
    std::unique_ptr<PictureMemory> logo_memory, frame_memory;
};

TEST_F(PicturePasses, LogoBandIsAnExactCopyBlackIncluded) {
    std::vector<uint32_t> logo(320 * 100);
    // Apart from the black ones, each pixel is unique, so a copy shifted by a row or a column
    // cannot match.
    for (size_t i = 0; i < logo.size(); i++) logo[i] = (i % 7 == 0) ? 0 : uint32_t(0x11000000u + i);
    logo_memory = std::make_unique<PictureMemory>(logo_surface, logo.data());
    use_pitch(352);
    draw_logo_band();
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < 352; x++) {
            // Picture row 0 belongs at screen row 140. Columns 320 to 351 are the hidden row tail
            // and must stay untouched, as must the rows above the band.
            if (y >= 140 && x < 320) {
                ASSERT_EQ(back_at(x, y), logo[(y - 140) * 320 + x]) << x << "," << y;
            }
            else ASSERT_EQ(back_at(x, y), UNTOUCHED) << x << "," << y;
        }
    EXPECT_TRUE(back.guard_is(UNTOUCHED));
}

TEST_F(PicturePasses, FrameOverlayLeavesExactBlackTransparent) {
    // Black (0), a black colour with a stray top byte, and (1, 0, 0) with luminance 0.
    std::vector<uint32_t> frame(320 * 140);
    for (int y = 0; y < 140; y++)
        for (int x = 0; x < 320; x++) {
            uint32_t& p = frame[y * 320 + x];
            // The diagonal pattern puts all four kinds into any four neighbouring pixels and
            // shifts them by one each row, so each kind turns up in every column.
            switch ((x + y) % 4) {
            case 0: p = 0; break;
            case 1: p = 0x00010000u; break;
            case 2: p = 0x01000000u; break;
            default: p = 0x55AABBCCu; break;
            }
        }
    frame_memory = std::make_unique<PictureMemory>(frame_surface, frame.data());
    use_pitch(330);
    draw_frame_overlay();
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < 330; x++) {
            uint32_t expected = UNTOUCHED;
            // Transparency is decided on the whole 32-bit value: 0x01000000 is drawn although its
            // colour is black, and 0x00010000 although its top byte is 0. Drawn pixels keep their
            // top byte too.
            if (y < 140 && x < 320 && frame[y * 320 + x] != 0) expected = frame[y * 320 + x];
            ASSERT_EQ(back_at(x, y), expected) << x << "," << y;
        }
    EXPECT_TRUE(back.guard_is(UNTOUCHED));
}

} // namespace
