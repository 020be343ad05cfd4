// The two plain picture passes: the logo band copied opaque, and the frame
// overlay with exact black transparent.
#include <gtest/gtest.h>

#include <vector>
#include <memory>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "tests/support/picture_memory.h"

namespace {

const uint32_t UNTOUCHED = 0xDEADBEEFu;

// A back buffer of the given row length filled with UNTOUCHED; the pictures
// and the back buffer are put back afterwards.
class PicturePasses : public ::testing::Test {
protected:
    void SetUp() override {
        saved_pitch = screen_pitch;
        saved_back = back_pixels;
    }
    void TearDown() override {
        screen_pitch = saved_pitch;
        back_pixels = saved_back;
        logo_memory.reset();
        frame_memory.reset();
    }
    void use_pitch(int32_t pitch) {
        screen_pitch = pitch;
        back.assign(size_t(pitch) * SCREEN_HEIGHT, UNTOUCHED);
        back_pixels = back.data();
    }
    uint32_t back_at(int x, int y) const { return back[size_t(y) * screen_pitch + x]; }

    std::vector<uint32_t> back;
    int32_t saved_pitch;
    uint32_t* saved_back;
    std::unique_ptr<PictureMemory> logo_memory, frame_memory;
};

TEST_F(PicturePasses, LogoBandIsAnExactCopyBlackIncluded) {
    std::vector<uint32_t> logo(320 * 100);
    for (size_t i = 0; i < logo.size(); i++) logo[i] = (i % 7 == 0) ? 0 : uint32_t(0x11000000u + i);
    logo_memory = std::make_unique<PictureMemory>(logo_surface, logo.data());
    use_pitch(352);
    draw_logo_band();
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < 352; x++) {
            if (y >= 140 && x < 320) {
                ASSERT_EQ(back_at(x, y), logo[(y - 140) * 320 + x]) << x << "," << y;
            }
            else ASSERT_EQ(back_at(x, y), UNTOUCHED) << x << "," << y;
        }
}

TEST_F(PicturePasses, FrameOverlayLeavesExactBlackTransparent) {
    // Black (0), a black colour with a stray top byte, and (1, 0, 0) with luminance 0.
    std::vector<uint32_t> frame(320 * 140);
    for (int y = 0; y < 140; y++)
        for (int x = 0; x < 320; x++) {
            uint32_t& p = frame[y * 320 + x];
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
            if (y < 140 && x < 320 && frame[y * 320 + x] != 0) expected = frame[y * 320 + x];
            ASSERT_EQ(back_at(x, y), expected) << x << "," << y;
        }
}

TEST_F(PicturePasses, MissingPicturesDrawNothing) {
    PictureMemory no_logo(logo_surface, nullptr), no_frame(frame_surface, nullptr);
    no_logo.remove();
    no_frame.remove();
    use_pitch(320);
    draw_logo_band();
    draw_frame_overlay();
    for (uint32_t p : back) ASSERT_EQ(p, UNTOUCHED);
}

} // namespace
