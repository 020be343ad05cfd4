// The text scroller: measuring a pair from its markers, the order of its
// stages at small and large steps, the blends of text and shadow, the shadow
// trailing the text at the start of line 2's wipe, and the shadow clipped to
// its row. Small synthetic text pictures, not the real art.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"
#include "tests/support/back_buffer.h"
#include "tests/support/picture_memory.h"

namespace {

enum { TEXT_W = 260, LINE = 5980 };

// A TEXT picture standing in for the real one while the test runs (the
// shadow's first path offset is put back afterwards as well).
struct TextPicture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(TEXT_W * 736, 0);
    PictureMemory memory{font_surface, pixels.data()};
    int32_t saved_offset = path_offset[0];
    ~TextPicture() { path_offset[0] = saved_offset; }
    // A marker of k non-black pixels at the start of the line's first row.
    void marker(int line, int k) {
        for (int x = 0; x < TEXT_W; x++) pixels[line * LINE + x] = x < k ? 0x01010101u : 0;
    }
    uint32_t& at(int line, int x, int row) { return pixels[line * LINE + row * TEXT_W + x]; }
};

// Fresh scroller state; the shadow displaced by dx, dy.
void start(int32_t dx, int32_t dy) {
    scroller_reset();
    path_pos_a = 0;
    path_offset[0] = dx + dy * screen_pitch;
}

void frame(int32_t step) {
    frame_step = step;
    draw_text_scroller();
}

const uint32_t BACKGROUND = 0x77646464u; // grey 100 with a luminance byte

TEST(Scroller, MeasuresEachLineFromItsMarker) {
    struct Case {
        int marker;
        int32_t m, width;
    };
    const Case cases[] = {
        {0, 1, 258},   // no marker: the widest line
        {32, 33, 194},
        {100, 101, 58},
        {128, 129, 2},
        {129, 130, 0}, // the scan stops at 129 pixels
        {260, 130, 0}, // a first row without any black pixel
    };
    for (const Case& c : cases) {
        BackBuffer screen(320, BACKGROUND);
        TextPicture text;
        text.marker(0, c.marker);
        text.marker(1, 5);
        start(0, 0);
        frame(0);
        EXPECT_EQ(text_lines[0].src, c.m) << c.marker;
        EXPECT_EQ(text_lines[0].width, c.width) << c.marker;
        EXPECT_EQ(text_lines[0].margin, c.m) << c.marker;
        EXPECT_EQ(text_lines[1].src, LINE + 6);
        EXPECT_EQ(text_lines[1].width, 248);
        EXPECT_EQ(lines_measured, 1);
        EXPECT_EQ(pair_counter, 1);
    }
}

// The state after given frames of the first pair (line widths 18 and 8).
TEST(Scroller, StageSequence) {
    struct Check {
        int frame;
        int32_t l1_reveal, l2_reveal, l1_erase, l2_erase, hold_before, hold_after;
    };
    struct Case {
        int32_t frame_step;
        std::vector<Check> checks;
    };
    const Case cases[] = {
        {0, // u = 1: two pixels a frame
         {
             {1, 2, 0, 0, 0, 100, 100},
             {8, 16, 0, 0, 0, 100, 100},
             {9, 18, 2, 0, 0, 100, 100},    // line 2 starts the frame line 1 is complete
             {11, 22, 6, 0, 0, 100, 100},
             {12, 24, 8, 0, 0, 99, 100},    // line 2 complete: the hold counts
             {13, 26, 10, 0, 0, 98, 100},   // the reveal is never clamped
             {111, 222, 206, 2, 0, 0, 100}, // the hold is over: line 1's wipe starts
             {112, 224, 206, 4, 0, -1, 100},
             {119, 238, 206, 18, 0, -8, 100},
             {120, 240, 206, 18, 2, -8, 100}, // line 1 gone: line 2's wipe
             {123, 246, 206, 18, 8, -8, 99},  // line 2 gone: the pause counts
             {221, 442, 206, 18, 204, -8, 1}, // line 2's wipe counter runs on
             {222, 0, 0, 0, 0, 50, 50}, // the next pair
             {223, 2, 0, 0, 0, 50, 50},
         }},
        {100, // a large step: counters overshoot, stages follow in the same frame
         {
             {1, 200, 200, 0, 0, 99, 100}, // both lines revealed and the hold begun
             {2, 400, 400, 0, 0, 98, 100},
             {100, 20000, 20000, 200, 0, 0, 100},
             {101, 20200, 20000, 200, 200, 0, 99}, // both wipes done, the pause begun
             {199, 39800, 20000, 200, 19800, 0, 1},
             {200, 0, 0, 0, 0, 50, 50},
             {201, 200, 0, 0, 0, 50, 50}, // lines 2 and 3 are 258 wide
         }},
    };
    for (const Case& c : cases) {
        BackBuffer screen(320, BACKGROUND);
        TextPicture text;
        text.marker(0, 120);
        text.marker(1, 125);
        start(0, 0);
        int done = 0;
        for (const Check& check : c.checks) {
            while (done < check.frame) {
                frame(c.frame_step);
                done++;
            }
            SCOPED_TRACE(testing::Message() << "step " << c.frame_step << " frame " << check.frame);
            EXPECT_EQ(text_lines[0].reveal, check.l1_reveal);
            EXPECT_EQ(text_lines[1].reveal, check.l2_reveal);
            EXPECT_EQ(text_lines[0].erase, check.l1_erase);
            EXPECT_EQ(text_lines[1].erase, check.l2_erase);
            EXPECT_EQ(hold_before_erase, check.hold_before);
            EXPECT_EQ(hold_after_erase, check.hold_after);
        }
        EXPECT_EQ(pair_counter, 2);
        EXPECT_EQ(text_lines[0].start, 2 * LINE);
        EXPECT_EQ(text_lines[1].start, 3 * LINE);
    }
}

TEST(Scroller, PairsCycleThroughThePicture) {
    // The biggest step the clock can give: the counters must not wrap.
    for (int32_t step : {200, 286331153}) {
        BackBuffer screen(320, BACKGROUND);
        TextPicture text;
        start(0, 0);
        struct Pair {
            int32_t counter, start, hold;
        };
        std::vector<Pair> pairs;
        for (int i = 0; i < 4000 && pairs.size() < 18; i++) {
            bool was_measured = lines_measured;
            frame(step);
            if (!was_measured) pairs.push_back({pair_counter, text_lines[0].start, hold_before_erase});
            ASSERT_GE(text_lines[0].reveal, 0);
            ASSERT_GE(text_lines[1].reveal, 0);
            ASSERT_GE(text_lines[0].erase, 0);
            ASSERT_GE(text_lines[1].erase, 0);
        }
        ASSERT_EQ(pairs.size(), 18u);
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(pairs[i].counter, i + 1);
            EXPECT_EQ(pairs[i].start, i * 2 * LINE);
        }
        EXPECT_EQ(pairs[0].hold, 99) << "the opening pair holds 100 frames";
        EXPECT_EQ(pairs[1].hold, 49);
        EXPECT_EQ(pairs[16].counter, 1) << "after lines 30 and 31 the picture starts again";
        EXPECT_EQ(pairs[16].start, 0);
        EXPECT_EQ(pairs[16].hold, 49) << "the holds stay short";
        EXPECT_EQ(pairs[17].start, 2 * LINE);
        intro_reset(); // a fresh run starts the scroller over
        EXPECT_EQ(lines_measured, 0);
        EXPECT_EQ(pair_counter, 0);
        EXPECT_EQ(text_lines[0].start, 0);
        EXPECT_EQ(text_lines[1].reveal, 0);
        EXPECT_EQ(hold_before_erase, 100);
        EXPECT_EQ(hold_after_erase, 100);
    }
}

TEST(Scroller, TextAndShadowBlends) {
    BackBuffer screen(400, BACKGROUND);
    TextPicture text;
    text.marker(0, 32);
    text.at(0, 100, 5) = 0xABC84021u; // red 200, green 64, blue 33
    text.marker(1, 0);                // no marker: columns 1..258 drawn
    text.at(1, 258, 22) = 0xABC84021u;
    text.at(1, 259, 22) = 0xABC84021u; // outside the line's text
    start(7, 11);
    frame(200); // both lines at once
    const uint32_t TEXT = 0x00965242u;   // (100 + s) / 2, top byte 0
    const uint32_t SHADOW = 0x004B3A36u; // (100 + s / 4) / 2
    EXPECT_EQ(screen.at(30 + 100, 43 + 5), TEXT);
    EXPECT_EQ(screen.at(30 + 100 + 7, 43 + 5 + 11), SHADOW);
    EXPECT_EQ(screen.at(30 + 258, 74 + 22), TEXT);
    EXPECT_EQ(screen.at(30 + 258 + 7, 74 + 22 + 11), SHADOW);
    size_t changed = 0;
    for (uint32_t p : screen.pixels) changed += p != BACKGROUND;
    EXPECT_EQ(changed, 4u) << "black is transparent and column 259 is never drawn";
}

TEST(Scroller, RevealOfA194PixelLineTakes97Frames) {
    BackBuffer screen(320, BACKGROUND);
    TextPicture text;
    text.marker(0, 32);
    text.at(0, 33 + 191, 0) = 0x00FFFFFFu;
    text.at(0, 33 + 193, 0) = 0x00FFFFFFu;
    start(0, 20);
    for (int i = 0; i < 95; i++) frame(0);
    struct Check {
        int frame;
        bool column_191, column_193;
        int32_t line2_reveal;
    };
    const Check checks[] = {{96, true, false, 0}, {97, true, true, 2}};
    for (const Check& check : checks) {
        screen.fill(BACKGROUND);
        frame(0);
        EXPECT_EQ(screen.at(63 + 191, 43) != BACKGROUND, check.column_191) << check.frame;
        EXPECT_EQ(screen.at(63 + 193, 43) != BACKGROUND, check.column_193) << check.frame;
        EXPECT_EQ(text_lines[1].reveal, check.line2_reveal) << check.frame;
    }
}

// When line 1 is gone, the text of line 2 starts its wipe one frame before
// its shadow does.
TEST(Scroller, ShadowTrailsTheTextAtTheWipesFirstStep) {
    BackBuffer screen(320, BACKGROUND);
    TextPicture text;
    text.marker(0, 120);
    text.marker(1, 120);
    text.at(1, 121, 0) = 0x00FFFFFFu; // line 2's first drawn column
    start(0, 5);
    int frames = 0;
    do {
        frame(0);
        frames++;
    } while (text_lines[0].erase < text_lines[0].width && frames < 1000);
    ASSERT_EQ(text_lines[1].erase, 0);
    screen.fill(BACKGROUND);
    frame(0);
    EXPECT_EQ(text_lines[1].erase, 2);
    EXPECT_EQ(screen.at(151, 74), BACKGROUND) << "the text's column 0 is wiped";
    EXPECT_NE(screen.at(151, 79), BACKGROUND) << "its shadow still shows";
    screen.fill(BACKGROUND);
    frame(0);
    EXPECT_EQ(screen.at(151, 79), BACKGROUND) << "one frame later the shadow follows";
}

// Full-width lines at the extreme shadow displacements: nothing lands outside
// the 320 visible columns, in the next row or past the buffer.
TEST(Scroller, ShadowIsClippedToItsRow) {
    struct Case {
        int32_t pitch, dx, dy;
        int first_column; // the leftmost column the shadow reaches
    };
    const Case cases[] = {{320, 35, 33, 66}, {336, 35, 33, 66}, {320, -23, -18, 8}, {336, -23, -18, 8}};
    for (const Case& c : cases) {
        BackBuffer screen(c.pitch, BACKGROUND);
        TextPicture text;
        for (int line = 0; line < 2; line++)
            for (int i = 0; i < LINE; i++) text.pixels[line * LINE + i] = 0x00C0C0C0u;
        text.marker(0, 0);
        text.marker(1, 0);
        start(c.dx, c.dy);
        frame(200);
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " shift " << c.dx << "," << c.dy);
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < c.first_column && x < 31; x++) ASSERT_EQ(screen.at(x, y), BACKGROUND) << x << "," << y;
            for (int x = 320; x < c.pitch; x++) ASSERT_EQ(screen.at(x, y), BACKGROUND) << x << "," << y;
        }
        for (size_t i = size_t(c.pitch) * 240; i < screen.pixels.size(); i++) ASSERT_EQ(screen.pixels[i], BACKGROUND);
        EXPECT_NE(screen.at(c.first_column, 44 + c.dy), BACKGROUND);
        if (c.dx > 0) {
            EXPECT_NE(screen.at(319, 44 + c.dy), BACKGROUND) << "the shadow reaches the last column";
        }
    }
}

TEST(Scroller, LinesTooWideForTheirMarkerDrawNothingButStillPass) {
    BackBuffer screen(320, BACKGROUND);
    TextPicture text;
    for (int line = 0; line < 2; line++)
        for (int i = 0; i < LINE; i++) text.pixels[line * LINE + i] = 0x00C0C0C0u;
    start(0, 0);
    int frames = 0;
    do {
        frame(0);
        frames++;
    } while (lines_measured && frames < 1000);
    EXPECT_EQ(text_lines[0].start, 2 * LINE) << "the pair ended";
    for (uint32_t p : screen.pixels) ASSERT_EQ(p, BACKGROUND);
}

} // namespace
