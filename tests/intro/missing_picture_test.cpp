// Every pass without its picture (it cannot be locked, or was never made):
// the pass draws nothing, in the visible rows, their hidden tails or behind
// the buffer, and the text scroller keeps its state for a later frame.
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"
#include "tests/support/back_buffer.h"
#include "tests/support/picture_memory.h"

namespace {

const uint32_t UNTOUCHED = 0xDEADBEEFu;

struct PassWithoutPicture {
    const char* name;
    Picture* picture;
    void (*draw)();              // the pass, with inputs under which it would draw
    bool (*state_waits)();       // the pass's own state is as it was, or null
};

void scroller_from_its_start() {
    scroller_reset();
    frame_step = 5;
    draw_text_scroller();
}
bool scroller_still_at_its_start() { return lines_measured == 0 && text_lines[0].reveal == 0; }

void fps_overlay_at_60() {
    fps_value = 60;
    draw_fps_overlay();
}

void closing_wipe_whole() { draw_closing_wipe(200); }

// In the order the frame draws them.
const PassWithoutPicture passes[] = {
    {"LogoBand", &logo_surface, draw_logo_band, nullptr},
    {"Tunnel", &texture_surface, draw_tunnel, nullptr},
    {"TextScroller", &font_surface, scroller_from_its_start, scroller_still_at_its_start},
    {"FrameOverlay", &frame_surface, draw_frame_overlay, nullptr},
    {"LensFlares", &lens_surface, draw_lens_flares, nullptr},
    {"ClosingWipe", &heart_surface, closing_wipe_whole, nullptr},
    {"FpsOverlay", &fps_surface, fps_overlay_at_60, nullptr},
};

class WithoutItsPicture : public ::testing::TestWithParam<PassWithoutPicture> {
protected:
    static void SetUpTestSuite() { build_tables(); }
    void TearDown() override {
        frame_step = saved_step;
        fps_value = saved_fps;
    }
    int32_t saved_step = frame_step;
    uint32_t saved_fps = fps_value;
};

TEST_P(WithoutItsPicture, ThePassDrawsNothing) {
    const PassWithoutPicture& pass = GetParam();
    BackBuffer back(336, UNTOUCHED);
    PictureMemory missing(*pass.picture, nullptr);
    missing.remove();
    pass.draw();
    for (uint32_t p : back.pixels) ASSERT_EQ(p, UNTOUCHED);
    if (pass.state_waits) {
        EXPECT_TRUE(pass.state_waits()) << "the pass waits for its picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, WithoutItsPicture, ::testing::ValuesIn(passes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
