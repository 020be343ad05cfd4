// The frame loop: animation step, frame-rate measurement, exit phase, lost
// display, minimizing, and a back buffer with longer rows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/display.h"
#include "intro/intro.h"
#include "shell/shell.h"
#include "tests/support/headless_run.h"

namespace {

// What each flipped frame advanced the path by (the animation step u).
struct StepLog {
    std::vector<int32_t> steps;
    int32_t last_pos = 0;
};

// The hook reads the global path position, not the page, so it relies on the loop having advanced
// the animation before it flips.
void log_step(const uint32_t*, int32_t, uint32_t, void* user) {
    StepLog* log = static_cast<StepLog*>(user);
    // The path runs modulo 512, so the mask turns a wrapped difference back into the true step:
    // from 510 to 1 gives 3. Steps of 512 or more show only their remainder. The first entry is
    // measured from position 0, where a fresh run begins.
    log->steps.push_back((path_pos_a - log->last_pos) & 0x1FF);
    log->last_pos = path_pos_a;
}

TEST(FrameStep, WholeFifteenMillisecondUnits) {
    struct Case {
        uint32_t last, now;
        int32_t step, u;
    };
    // The difference is unsigned, divided by 15 and rounded down; a result of 0 still animates by
    // 1. 29 ms give 1, and 0xFFFFFFF0 to 0x1D is 45 ms, so 3. A clock one tick behind reads as
    // 4294967295 ms, which gives 286331153 and still fits a signed 32-bit step.
    const Case cases[] = {
        {0, 0, 0, 1},        {0, 29, 1, 1},          {100, 145, 3, 3},     {0, 10000, 666, 666},
        {0xFFFFFFF0u, 0x1Du, 3, 3}, // the clock wrapped between the two readings
        {5, 4, 286331153, 286331153},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame_step_between(c.last, c.now), c.step) << c.last << " -> " << c.now;
        EXPECT_EQ(animation_step(frame_step_between(c.last, c.now)), c.u);
    }
}

TEST(FrameStep, ThroughTheLoop) {
    struct Case {
        uint32_t start_ms;
        uint32_t frame_ms;
        int32_t first, later;
    };
    // With the last reading at 0, a start at 3000 ms makes the first step 3000 / 15 = 200. A start
    // at 0xFFFFFF00 gives 286331136, logged modulo 512 as 256. The 29 ms row also shows that the
    // remainder is dropped: were it carried over, some later frames would advance by 2.
    const Case cases[] = {
        {3000, 16, 200, 1},      // the first frame counts from 0: a large step
        {3000, 45, 200, 3},      // 45 ms frames advance by 3
        {0xFFFFFF00u, 45, 286331136 & 0x1FF, 3}, // steps stay 3 across the clock's wrap
        {0, 29, 1, 1},
    };
    for (const Case& c : cases) {
        fresh_machine_with_stand_ins(c.start_ms);
        headless_set_frame_time(c.frame_ms, 1);
        StepLog log;
        headless_set_flip_hook(log_step, &log);
        // The number is the count of flips already made, so the window goes after 12 frames and
        // the log holds steps 0 to 11.
        script_at(12, SCRIPT_DESTROY);
        app_main();
        ASSERT_EQ(log.steps.size(), 12u);
        EXPECT_EQ(log.steps[0], c.first);
        for (size_t i = 1; i < log.steps.size(); i++) EXPECT_EQ(log.steps[i], c.later) << "frame " << i;
    }
}

TEST(FrameStep, TimeMinimizedIsOneLargeStep) {
    fresh_machine_with_stand_ins(0);
    headless_set_frame_time(15, 1);
    StepLog log;
    headless_set_flip_hook(log_step, &log);
    script_at(5, SCRIPT_MINIMIZE);
    script_at(5, SCRIPT_CLOCK_ADVANCE, 10000);
    script_at(5, SCRIPT_KEY, 'A');
    script_at(5, SCRIPT_KEY, 'B');
    script_at(5, SCRIPT_RESTORE);
    script_at(8, SCRIPT_DESTROY);
    app_main();
    ASSERT_EQ(log.steps.size(), 8u);
    // Division binds tighter than the mask: 10015 / 15 is 667, and 667 & 0x1FF is 155, the value
    // the log can hold. Entry 5 is the first frame after the restore, as the messages handled
    // while minimized flip nothing.
    EXPECT_EQ(log.steps[5], (15 + 10000) / 15 & 0x1FF) << "10 s minimized give one step of 667";
    EXPECT_EQ(log.steps[6], 1);
}

TEST(FrameRate, Measurement) {
    headless_reset(0);
    intro_reset();
    // 60 frames begun within 1001 ms measure 59.
    for (int i = 0; i < 59; i++) {
        headless_set_clock(uint32_t(i * 16));
        measure_frame_rate();
    }
    EXPECT_EQ(fps_value, 0u);
    EXPECT_EQ(frame_count, 59u);
    headless_set_clock(1001);
    // This is the 60th call: 60 * 1000 / 1001 rounds down to 59. A measurement also zeroes the
    // count and makes the current reading the start of the next interval.
    measure_frame_rate();
    EXPECT_EQ(fps_value, 59u);
    EXPECT_EQ(frame_count, 0u);
    EXPECT_EQ(fps_last_time, 1001u);
    // Exactly a second later nothing is measured yet; just past it, 30 frames.
    for (int i = 0; i < 30; i++) measure_frame_rate();
    // The interval must exceed 1000 ms, and 2001 - 1001 is exactly 1000, so the old value stays
    // while this call is still counted.
    headless_set_clock(2001);
    measure_frame_rate();
    EXPECT_EQ(fps_value, 59u);
    headless_set_clock(2002);
    measure_frame_rate();
    // 30 calls, the one at 2001 and this one make 32, and 32 * 1000 / 1001 rounds down to 31.
    EXPECT_EQ(fps_value, 31u);
}

TEST(FrameRate, FirstFrameMeasuresAgainstTheClockReading) {
    headless_reset(0);
    intro_reset();
    headless_set_clock(4000);
    measure_frame_rate();
    EXPECT_EQ(fps_value, 0u) << "1 * 1000 / 4000";
}

TEST(Animation, OffsetsWrapAndPathPositionsStayApart) {
    shell_reset();
    intro_reset();
    rotate_speed = -3;
    move_speed = 2;
    advance_animation(1);
    // The offset is kept modulo 256, so 0 - 3 becomes 253.
    EXPECT_EQ(rotate_offset, 253);
    advance_animation(1);
    EXPECT_EQ(rotate_offset, 250);
    intro_reset();
    advance_animation(100);
    // From offset 0 again, -3 * 100 = -300, which is 212 modulo 256.
    EXPECT_EQ(rotate_offset, 212);
    EXPECT_EQ(move_offset, 200);
    advance_animation(500);
    // 600 wraps to 88 on the 512-step path. The other two positions stay 15 and 30 ahead, at 103
    // and 118, so their distances have to be taken modulo 512 too.
    EXPECT_EQ(path_pos_a, 600 & 0x1FF);
    EXPECT_EQ((path_pos_b - path_pos_a) & 0x1FF, 15);
    EXPECT_EQ((path_pos_c - path_pos_a) & 0x1FF, 30);
}

struct ExitLog {
    uint32_t wipe_frames = 0;
    uint32_t exit_frames = 0;
    bool seen_exit = false;
};

void log_exit(const uint32_t*, int32_t, uint32_t, void* user) {
    ExitLog* log = static_cast<ExitLog*>(user);
    // In the exit phase exit_requested is cleared; in the wipe it is set.
    if (exit_requested) log->wipe_frames++;
    else if (wipe_radius > 0 || log->wipe_frames > 0) log->exit_frames++;
}

TEST(ExitPhase, WipeThenTwoHundredAndOneFramesThenRelease) {
    for (bool minimize_in_exit : {false, true}) {
        fresh_machine_with_stand_ins(100);
        ExitLog log;
        headless_set_flip_hook(log_exit, &log);
        script_at(10, SCRIPT_KEY, KEY_ESCAPE);
        script_at(15, SCRIPT_KEY, KEY_ESCAPE); // pressed again: nothing changes
        if (minimize_in_exit) {
            // After 300 flips the run has drawn 10 opening, 201 wipe and 89 exit frames, so it is
            // minimized inside the exit phase. The 20 keys keep the loop turning without drawing;
            // if those turns counted, fewer than 201 exit frames would be flipped.
            script_at(300, SCRIPT_MINIMIZE);
            for (int i = 0; i < 20; i++) script_at(300, SCRIPT_KEY, 'A');
            script_at(300, SCRIPT_RESTORE);
        }
        EXPECT_EQ(app_main(), 1);
        EXPECT_EQ(log.wipe_frames, 201u) << "the radius runs 1..201";
        EXPECT_EQ(log.exit_frames, 201u) << "frames skipped while minimized do not count";
        EXPECT_EQ(headless_flip_count(), 10u + 201u + 201u);
        EXPECT_TRUE(headless_error_boxes().empty());
        EXPECT_EQ(heart_surface.surface, nullptr) << "the display is released at the end";
        EXPECT_TRUE(headless_window_exists()) << "the close request posted at the end is never handled";
    }
}

TEST(ExitPhase, LargeStepWrapsTheRadius) {
    // A step of 56 or more near the end wraps the 8-bit radius: the wipe goes on.
    fresh_machine_with_stand_ins(100);
    // 16.67 ms frames give steps of 1, so the radius equals the number of flips since Escape.
    headless_set_frame_time(1000, 60);
    script_at(10, SCRIPT_KEY, KEY_ESCAPE);
    // The next frame sees about 916 ms, and 916 / 15 is 61.
    script_at(10 + 199, SCRIPT_CLOCK_ADVANCE, 60 * 15); // radius 199, then a step of 61
    script_at(10 + 200, SCRIPT_KEY, 'A');
    script_at(10 + 202, SCRIPT_DESTROY);
    EXPECT_EQ(app_main(), 1);
    EXPECT_EQ(wipe_radius, uint8_t(199 + 61 + 2)) << "260 wraps to 4, then 5 and 6: still wiping";
}

// The end picture lands at the right rows of a back buffer with long rows.
TEST(Display, LongerRowsPlaceTheEndPicture) {
    // 1280 bytes are exactly 320 pixels. 1284 adds a single pixel, so code that assumed 320 would
    // slip one more column with each row.
    for (int32_t row_bytes : {1280, 1284, 2048, 4096}) {
        fresh_machine_with_stand_ins(0);
        headless_set_row_bytes(row_bytes);
        script_at(3, SCRIPT_KEY, KEY_ESCAPE);
        EXPECT_EQ(app_main(), 1);
        EXPECT_EQ(screen_pitch, row_bytes / 4);
        EXPECT_EQ(text_line1_origin, 43 * screen_pitch + 30);
        EXPECT_EQ(text_line2_origin, 74 * screen_pitch + 30);
        std::vector<uint32_t> page = headless_front_page();
        for (int y = 0; y < 240; y += 7)
            for (int x = 0; x < 320; x += 5)
                ASSERT_EQ(page[y * 320 + x] & 0xFFFFFF, stand_in_color(x, y)) << row_bytes << " at " << x << "," << y;
    }
}

TEST(Display, LostDisplayIsRepairedOrEndsTheRun) {
    struct Case {
        int loss;
        int expected_boxes;
        bool runs_to_end;
    };
    // The first two losses are repaired, the second by a rebuild, without costing a frame: 8 + 201
    // + 201 flips. The third reports one error and ends the run at the 5 flips already made.
    const Case cases[] = {{SCRIPT_LOSE, 0, true}, {SCRIPT_LOSE_WRONG_MODE, 0, true}, {SCRIPT_LOSE_FAIL, 1, false}};
    for (const Case& c : cases) {
        fresh_machine_with_stand_ins(0);
        script_at(5, c.loss);
        script_at(8, SCRIPT_KEY, KEY_ESCAPE);
        std::vector<uint32_t> heart_before;
        EXPECT_EQ(app_main(), 1) << "a failed restore still ends with 1";
        // One loss leads to one restore attempt, even when it fails; there is no retry.
        EXPECT_EQ(headless_restore_calls(), 1);
        // This stops the test on a mismatch because the failing case goes on to read box 0.
        ASSERT_EQ(int(headless_error_boxes().size()), c.expected_boxes);
        if (c.runs_to_end) {
            EXPECT_EQ(headless_flip_count(), 8u + 201u + 201u);
            std::vector<uint32_t> page = headless_front_page();
            EXPECT_EQ(page[120 * 320 + 160] & 0xFFFFFF, stand_in_color(160, 120)) << "pictures reloaded after a rebuild";
        } else {
            EXPECT_EQ(headless_error_boxes()[0], "-> Can't restore all objects <-\n");
            EXPECT_EQ(headless_flip_count(), 5u) << "nothing is drawn after the failed restore";
            EXPECT_FALSE(headless_window_exists());
        }
    }
}

TEST(Display, ReleaseTwiceDoesNothingTheSecondTime) {
    fresh_machine_with_stand_ins(0);
    shell_reset();
    // Set-up is done by hand here, window before display, so that the release can be called twice
    // without running the loop.
    ASSERT_TRUE(create_main_window());
    ASSERT_TRUE(display_init());
    display_release();
    EXPECT_FALSE(headless_display_exists());
    display_release();
    EXPECT_EQ(texture_surface.surface, nullptr);
    EXPECT_TRUE(headless_error_boxes().empty());
}

TEST(Display, RebuildGivesIdenticalPictures) {
    fresh_machine_with_stand_ins(0);
    shell_reset();
    ASSERT_TRUE(create_main_window());
    ASSERT_TRUE(display_init());
    const uint32_t* pixels = picture_lock(lens_surface);
    ASSERT_NE(pixels, nullptr);
    // The pixels are copied while the picture is locked, because the release that follows takes
    // the picture away. 166 * 65 is 10790 pixels, read as rows without gaps.
    std::vector<uint32_t> before(pixels, pixels + 166 * 65);
    picture_unlock(lens_surface);
    display_release();
    ASSERT_TRUE(display_init());
    pixels = picture_lock(lens_surface);
    ASSERT_NE(pixels, nullptr);
    // The comparison covers all four bytes of a pixel, including the top byte that is not shown on
    // screen.
    EXPECT_EQ(0, std::memcmp(before.data(), pixels, before.size() * 4));
    picture_unlock(lens_surface);
    display_release();
}

} // namespace
