// A destroy notification during start-up: the window goes away while the
// display starts (from its first call on) or while the music starts. The
// program ends at once with the start-up status 0, without drawing and with
// no message, and leaves no mode, picture, song or device behind.
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"
#include "music/music.h"
#include "shell/shell.h"
#include "tests/support/headless_run.h"

namespace {

struct DestroyStage {
    const char* name;
    int step;
};

class StartUpDestroy : public ::testing::TestWithParam<DestroyStage> {};

TEST_P(StartUpDestroy, EndsCleanlyWithoutDrawing) {
    fresh_machine_with_stand_ins(500);
    headless_destroy_at_step(GetParam().step);
    EXPECT_EQ(app_main(), 0) << "the start-up did not complete";
    EXPECT_TRUE(headless_error_boxes().empty()) << "a window closed by the desktop is no failure to report";
    EXPECT_EQ(headless_flip_count(), 0u) << "nothing is drawn for a window that is gone";
    EXPECT_FALSE(headless_window_exists());
    EXPECT_FALSE(headless_display_exists()) << "the video mode is left";
    for (const Picture& picture : display_pictures) EXPECT_EQ(picture.surface, nullptr) << "a picture is left allocated";
    EXPECT_FALSE(music_playing());
    EXPECT_FALSE(headless_wave_is_open());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StartUpDestroy,
    ::testing::Values(DestroyStage{"AsTheDisplayStarts", FAIL_DISPLAY_CREATE},
                      DestroyStage{"WithTheModesInterface", FAIL_DISPLAY_MODES}, DestroyStage{"AsTheModeIsSet", FAIL_DISPLAY_SET_MODE},
                      DestroyStage{"WithTheFlipChain", FAIL_DISPLAY_CHAIN},
                      DestroyStage{"AmongThePictures", FAIL_SURFACE_1 + 3},
                      DestroyStage{"WithTheLastPicture", FAIL_SURFACE_7},
                      DestroyStage{"WhileTheMusicStarts", FAIL_WAVE_OPEN}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
