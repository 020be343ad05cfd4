// The shell: key table, speeds, start-up failures, window destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "display/display.h"
#include "intro/intro.h"
#include "shell/shell.h"
#include "tests/support/headless_run.h"

namespace {

// Drives the shell without a real desktop, either by handing single events to window_proc or by
// running app_main whole with scripted events and injected failures. The results are read back
// from the shell's globals and from what the headless platform recorded. Those globals outlive a
// test, so the window_proc tests begin with shell_reset and the app_main tests with
// fresh_machine_with_stand_ins. Failures, overrides and scripts are set after that reset and
// before app_main. Here app_main gives 0 for a failed start-up and 1 for a run that got past it.
struct KeyCase {
    int8_t start;
    uint32_t key;
    int presses;
    bool rotation; // which speed the key moves
    int8_t expected;
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

// Both speeds begin at the same value, so the one the key does not own can be checked against it.
// From -1, four presses of KEY_LEFT reach 3 and nine still give 3; KEY_RIGHT from 1 stops at -3 in
// the same way. A key without a meaning, 'A', leaves both alone.
TEST_P(KeyTable, SpeedsMoveWithinTheirLimits) {
    const KeyCase& c = GetParam();
    shell_reset();
    rotate_speed = c.start;
    move_speed = c.start;
    for (int i = 0; i < c.presses; i++) window_proc({WINDOW_KEY_DOWN, c.key, false});
    EXPECT_EQ(c.rotation ? rotate_speed : move_speed, c.expected);
    EXPECT_EQ(c.rotation ? move_speed : rotate_speed, c.start) << "the other speed must not move";
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable,
                         ::testing::Values(KeyCase{-1, KEY_LEFT, 1, true, 0}, KeyCase{-1, KEY_LEFT, 4, true, 3},
                                           KeyCase{-1, KEY_LEFT, 9, true, 3}, KeyCase{1, KEY_RIGHT, 4, true, -3},
                                           KeyCase{1, KEY_RIGHT, 40, true, -3}, KeyCase{1, KEY_UP, 4, false, -3},
                                           KeyCase{1, KEY_UP, 10, false, -3}, KeyCase{-1, KEY_DOWN, 4, false, 3},
                                           KeyCase{-1, KEY_DOWN, 10, false, 3}, KeyCase{-1, 'A', 3, true, -1}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Key repeats arrive as further key-down events with no key-up between them, so a held space bar
// flips show_fps each time: on after the first, off after the second.
TEST(Keys, SpaceTogglesOnEveryRepeatAndEscapeOnlySets) {
    shell_reset();
    for (int i = 1; i <= 5; i++) {
        window_proc({WINDOW_KEY_DOWN, KEY_SPACE, false});
        EXPECT_EQ(show_fps, i % 2 == 1);
    }
    // Sent twice on purpose: if Escape toggled as the space bar does, the second press would clear
    // exit_requested again.
    window_proc({WINDOW_KEY_DOWN, KEY_ESCAPE, false});
    window_proc({WINDOW_KEY_DOWN, KEY_ESCAPE, false});
    EXPECT_TRUE(exit_requested);
}

// The event's last field decides: true on a size event clears app_active, false sets it again.
TEST(Keys, SizeNotificationSetsActive) {
    shell_reset();
    window_proc({WINDOW_SIZE, 0, true});
    EXPECT_FALSE(app_active);
    window_proc({WINDOW_SIZE, 0, false});
    EXPECT_TRUE(app_active);
}

TEST(Speeds, EachIsPlusOrMinusOneAndFollowsTheSeed) {
    // Indexed by sign, rotation first: a rotation of -1 with a movement of 1 marks seen[0][1].
    bool seen[2][2] = {};
    for (uint32_t seed = 0; seed < 256; seed++) {
        choose_speeds(seed);
        int8_t rotation = rotate_speed, movement = move_speed;
        ASSERT_TRUE(rotation == 1 || rotation == -1);
        ASSERT_TRUE(movement == 1 || movement == -1);
        seen[rotation > 0][movement > 0] = true;
        // The same seed again, now with the speeds and the generator left over from the first
        // call, must give the same pair.
        choose_speeds(seed);
        EXPECT_EQ(rotate_speed, rotation);
        EXPECT_EQ(move_speed, movement);
    }
    EXPECT_TRUE(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]) << "all four pairs occur over the 256 seeds";
}

// The generator's first numbers for a few seeds, as the GNU C library's rand
// gives them: the start speeds are the same on every system.
TEST(Speeds, TheGeneratorGivesTheSameNumbersOnEverySystem) {
    struct Case {
        uint32_t seed;
        int32_t first[3];
    };
    const Case cases[] = {
        {1, {1804289383, 846930886, 1681692777}},
        {0, {1804289383, 846930886, 1681692777}}, // 0 seeds as 1
        {0x42, {286129175, 1594929109, 971802288}},
        {0xFF, {782206782, 667704042, 1396316942}},
        {0xFFFFFFFFu, {254925627, 1205188300, 366127624}},
    };
    for (const Case& c : cases) {
        random_seed(c.seed);
        for (int32_t expected : c.first) EXPECT_EQ(random_next(), expected) << "seed " << c.seed;
    }
}

TEST(Speeds, OnlyTheLowEightClockBitsSeed) {
    // Two runs whose clocks differ above bit 7 start with the same speeds.
    int8_t speeds[2][2];
    // Both values end in the byte 0x42, so they must act as the same seed, although the upper 24
    // bits differ.
    const uint32_t starts[2] = {0x00000042u, 0x7A310042u};
    for (int run = 0; run < 2; run++) {
        fresh_machine_with_stand_ins(starts[run]);
        // Destroying the window at flip 0 keeps the run short; the status 1 shows that start-up
        // was complete by then.
        script_at(0, SCRIPT_DESTROY);
        EXPECT_EQ(app_main(), 1);
        speeds[run][0] = rotate_speed;
        speeds[run][1] = move_speed;
    }
    // The reference comes last because choose_speeds overwrites the same two globals that the runs
    // set, which is why each run's pair was copied out first.
    choose_speeds(0x42);
    EXPECT_EQ(speeds[0][0], rotate_speed);
    EXPECT_EQ(speeds[0][1], move_speed);
    EXPECT_EQ(speeds[1][0], rotate_speed);
    EXPECT_EQ(speeds[1][1], move_speed);
}

struct StartFailure {
    int step;
    const char* hidden_resource; // or null
    const char* text;
    bool window_existed; // the failure came after the window was made
};

class StartUp : public ::testing::TestWithParam<StartFailure> {};

// Checks that a failed start undoes whatever it had already built. app_done doubles as evidence of
// how far it came: it is set when a window had to be destroyed, and stays false when the window
// class or the window itself failed.
TEST_P(StartUp, FailureShowsItsTextOnceAndEndsWithZero) {
    const StartFailure& c = GetParam();
    fresh_machine_with_stand_ins(5000);
    headless_fail_step(c.step);
    // Null data of size 0 makes the resource count as absent; these cases carry FAIL_NONE, so the
    // missing picture is the only failure.
    if (c.hidden_resource) headless_override_resource(c.hidden_resource, nullptr, 0);
    EXPECT_EQ(app_main(), 0);
    ASSERT_EQ(headless_error_boxes().size(), 1u);
    EXPECT_EQ(headless_error_boxes()[0], std::string(c.text));
    EXPECT_FALSE(headless_window_exists());
    EXPECT_FALSE(headless_display_exists()) << "the desktop is restored";
    EXPECT_TRUE(headless_cursor_shown());
    EXPECT_EQ(headless_flip_count(), 0u);
    EXPECT_EQ(app_done, c.window_existed) << "destroying the window ends the loops";
    for (const Picture& p : display_pictures) EXPECT_EQ(p.surface, nullptr) << p.resource << " released";
}

// FAIL_SURFACE_1 + n fails the surface of picture n, from 0 for the texture to 6 for the fps
// digits. Texts are compared whole, line breaks included.
INSTANTIATE_TEST_SUITE_P(
    Steps, StartUp,
    ::testing::Values(
        StartFailure{FAIL_WINDOW_CLASS, nullptr, "Failed To Register The Window Class.", false},
        StartFailure{FAIL_WINDOW_CREATE, nullptr, "Error: -> CreateWindowEx <-\n", false},
        StartFailure{FAIL_DISPLAY_CREATE, nullptr, "-> DirectDrawCreate failed! <-", true},
        StartFailure{FAIL_DISPLAY_EXCLUSIVE, nullptr, "-> SetCooperativeLevel failed! <-", true},
        StartFailure{FAIL_DISPLAY_MODES, nullptr, "-> QueryInterface failed! <-", true},
        StartFailure{FAIL_DISPLAY_SET_MODE, nullptr, "    -> SetDisplayMode failed! <-\n\n-> No 320x240x32bpp support! <-", true},
        StartFailure{FAIL_DISPLAY_CHAIN, nullptr, "-> CreateSurface (Primary) failed! <-", true},
        StartFailure{FAIL_DISPLAY_BACK_BUFFER, nullptr, "-> GetAttachedSurface failed! <-", true},
        StartFailure{FAIL_DISPLAY_ROW_BYTES, nullptr, "-> GetSurfaceDesc (Backbuffer) failed! <-", true},
        StartFailure{FAIL_SURFACE_1 + 0, nullptr, "-> CreateSurface (Texture GFX) <-", true},
        StartFailure{FAIL_SURFACE_1 + 1, nullptr, "-> CreateSurface (Logo GFX) <-", true},
        StartFailure{FAIL_SURFACE_1 + 2, nullptr, "-> CreateSurface (Lens GFX) <-", true},
        StartFailure{FAIL_SURFACE_1 + 3, nullptr, "-> CreateSurface (Font GFX) <-", true},
        StartFailure{FAIL_SURFACE_1 + 4, nullptr, "-> CreateSurface (Frame GFX) <-", true},
        StartFailure{FAIL_SURFACE_1 + 5, nullptr, "-> CreateSurface (Heart GFX) <-", true},
        StartFailure{FAIL_SURFACE_1 + 6, nullptr, "-> CreateSurface (Fps GFX) <-", true},
        StartFailure{FAIL_NONE, "TEXTURE", "-> Can't load texture gfx <-\n", true},
        StartFailure{FAIL_NONE, "LENS", "-> Cant't load lens gfx <-\n", true},
        StartFailure{FAIL_NONE, "FPS", "-> Can't load fps gfx <-\n", true}),
    [](const auto& info) { return "step" + std::to_string(info.index); });

TEST(Destroy, AtEveryStageEndsWithOneAndDrawsNothingAfter) {
    // The window goes away (a close from the desktop) in the main loop, during
    // the wipe and in the exit phase: the run ends at once, cleanly.
    struct Stage {
        uint32_t close_after;
        uint32_t escape_after; // 0: never
    };
    // In {60, 20} Escape comes at flip 20 and the close 40 flips later, during the wipe; {300, 20}
    // leaves time to reach the exit phase.
    const Stage stages[] = {{0, 0}, {30, 0}, {60, 20}, {300, 20}};
    for (const Stage& stage : stages) {
        fresh_machine_with_stand_ins(1000);
        if (stage.escape_after) script_at(stage.escape_after, SCRIPT_KEY, KEY_ESCAPE);
        script_at(stage.close_after, SCRIPT_CLOSE);
        EXPECT_EQ(app_main(), 1);
        // A close scripted for flip 0 still lets one frame through, hence the lower bound of 1; a
        // close at 30 gives exactly 30 flips.
        EXPECT_EQ(headless_flip_count(), std::max(stage.close_after, 1u)) << "no frame is drawn after the close";
        EXPECT_TRUE(headless_error_boxes().empty());
        EXPECT_FALSE(headless_window_exists());
        EXPECT_EQ(texture_surface.surface, nullptr);
        EXPECT_EQ(heart_surface.surface, nullptr);
    }
}

} // namespace

// The long title is 254 letters followed by a two-byte character. A plain cut after 255 bytes
// would keep 0xC3 without its 0x9C, which is broken UTF-8, so 254 bytes are expected.
TEST(WindowTitle, ComesFromTheTitleResourceOrIsTheIntrosOwn) {
    // Without a TITLE resource (assets/ names none) the intro's own title;
    // with one, its UTF-8 text; a title too long for the window's buffer is
    // cut before the character that would not fit whole.
    std::string long_title = std::string(254, 'a') + "\xC3\x9C" + "tail"; // the Ü straddles byte 255
    struct Case {
        const char* resource; // or null: none
        std::string expected;
    };
    // The literals are split after \x9C because b and e are hex digits and would be read as part
    // of the escape.
    const Case cases[] = {{nullptr, "Brontavel / Quorimanth"},
                          {"Kit Test: \xC3\x9C" "ber den Tunnel", "Kit Test: \xC3\x9C" "ber den Tunnel"},
                          {long_title.c_str(), std::string(254, 'a')}};
    for (const Case& c : cases) {
        fresh_machine_with_stand_ins(1000);
        if (c.resource)
            headless_override_resource("TITLE", reinterpret_cast<const uint8_t*>(c.resource), std::strlen(c.resource));
        script_at(0, SCRIPT_DESTROY);
        EXPECT_EQ(app_main(), 1);
        EXPECT_EQ(headless_window_title(), c.expected);
    }
}
