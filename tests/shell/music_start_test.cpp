// music_start_test.cpp - the music's start and stop in the intro's run: the
// two start-up failures with their texts, and after a normal end the mixing
// thread stopped and the wave device closed before app_main returns; the
// assets' setting that picks the song's mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "music/output.h"
#include "shell/shell.h"
#include "tests/support/headless_run.h"

namespace {

struct MusicFailure {
    const char* name;
    int step;                   // injected failure, or FAIL_NONE
    std::vector<uint8_t> music; // replaces "MUSIC" when not empty
    bool hide_music;            // no "MUSIC" resource at all
    const char* text;
};

// A file that starts like a module but is cut off after its signature's first bytes.
const std::vector<uint8_t> DAMAGED = {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M', 'o', 'd'};

class MusicStart : public ::testing::TestWithParam<MusicFailure> {};

} // namespace

TEST_P(MusicStart, FailureShowsItsTextAndEndsWithZero) {
    const MusicFailure& c = GetParam();
    fresh_machine_with_stand_ins(3000);
    headless_fail_step(c.step);
    if (!c.music.empty()) headless_override_resource("MUSIC", c.music.data(), c.music.size());
    if (c.hide_music) headless_override_resource("MUSIC", nullptr, 0);
    EXPECT_EQ(app_main(), 0);
    // A failed song load leaves the wave output open, as the program ends at
    // once; the tests after this one in the same program start without it.
    music_output_close();
    ASSERT_EQ(headless_error_boxes().size(), 1u);
    EXPECT_EQ(headless_error_boxes()[0], std::string(c.text));
    EXPECT_EQ(headless_flip_count(), 0u) << "the intro never ran";
    EXPECT_FALSE(headless_window_exists());
    EXPECT_FALSE(music_playing()) << "nothing plays";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MusicStart,
    ::testing::Values(MusicFailure{"NoWaveDevice", FAIL_WAVE_OPEN, {}, false, "No sound support detected!"},
                      MusicFailure{"DamagedSong", FAIL_NONE, DAMAGED, false, "Error loading song!"},
                      MusicFailure{"NoSong", FAIL_NONE, {}, true, "Error loading song!"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
struct SeenWhileRunning {
    bool playing = false;
    bool device_open = false;
};

void look_at_the_music(const uint32_t*, int32_t, uint32_t flip_index, void* user) {
    SeenWhileRunning* seen = static_cast<SeenWhileRunning*>(user);
    if (flip_index == 10) {
        seen->playing = music_playing();
        seen->device_open = headless_wave_is_open();
    }
}
} // namespace

TEST(MusicStop, ThePlayingSongIsStoppedAndTheDeviceClosedBeforeTheEnd) {
    // Ended by Escape (wipe and end picture) and by the window going away.
    for (int what : {SCRIPT_KEY, SCRIPT_CLOSE}) {
        fresh_machine_with_stand_ins(3000);
        SeenWhileRunning seen;
        headless_set_flip_hook(look_at_the_music, &seen);
        script_at(20, what, KEY_ESCAPE);
        EXPECT_EQ(app_main(), 1);
        EXPECT_TRUE(headless_error_boxes().empty());
        EXPECT_TRUE(seen.playing) << "the song plays during the intro";
        EXPECT_TRUE(seen.device_open);
        EXPECT_FALSE(music_playing()) << "the mixing thread has been stopped";
        EXPECT_FALSE(headless_wave_is_open()) << "the wave device has been closed";
        headless_set_flip_hook(nullptr, nullptr);
    }
}

namespace {
void look_at_the_mode(const uint32_t*, int32_t, uint32_t flip_index, void* user) {
    if (flip_index == 10 && playing_song) *static_cast<int32_t*>(user) = playing_song->mode;
}
} // namespace

// The assets' MUSIC_MODE resource (from "music-mode complete" in their list)
// picks the mode the intro's song plays in; without it, or with another word,
// the default.
TEST(MusicStart, TheAssetsSettingPicksTheMode) {
    struct ModeCase {
        const char* word; // null: no MUSIC_MODE resource
        int32_t mode;
    };
    const ModeCase cases[] = {{nullptr, PLAY_DEFAULT}, {"complete", PLAY_COMPLETE}, {"default", PLAY_DEFAULT},
                              {"completely", PLAY_DEFAULT}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "no setting");
        fresh_machine_with_stand_ins(3000);
        if (c.word) {
            headless_override_resource("MUSIC_MODE", reinterpret_cast<const uint8_t*>(c.word), std::strlen(c.word));
        } else {
            headless_override_resource("MUSIC_MODE", nullptr, 0);
        }
        int32_t seen = -1;
        headless_set_flip_hook(look_at_the_mode, &seen);
        script_at(20, SCRIPT_CLOSE, 0);
        EXPECT_EQ(app_main(), 1);
        EXPECT_EQ(seen, c.mode);
        headless_set_flip_hook(nullptr, nullptr);
    }
}
