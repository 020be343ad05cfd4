// scroller.cpp - the text scroller: the message, two pre-rendered lines at a
// time, is revealed from the left, held, wiped from the left and followed by
// the next pair after a pause. Each line is drawn twice: a dark shadow that
// moves with the small flare (path_offset at path_pos_a), then the text
// itself, blended half and half with what the tunnel drew.
//
// The TEXT picture holds 32 lines of 23 rows, 260 pixels wide. The first row
// of every line starts with a marker: k non-black pixels and a black one; the
// line's text is centred in picture columns k + 1 .. 258 - k. The pass owns
// its state and advances it once per call, in the fixed order below, so the
// shadow sees the wipe counters as they stood at the start of the frame.
#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"

enum {
    TEXT_WIDTH = 260,       // picture row length
    LINE_ROWS = 23,         // pixel rows per text line
    LINE_ELEMENTS = TEXT_WIDTH * LINE_ROWS,
    MARKER_SCAN_LIMIT = 129, // a marker is never longer; a longer run leaves a line of width 0
    FIRST_HOLD = 100,        // the opening pair of blank lines holds longer
    NEXT_HOLD = 50,
    // The reveal and wipe counters grow without bound while a pair lasts; they
    // stop here instead of wrapping, far above every line width.
    COUNTER_CEILING = 1 << 30,
};

static const int32_t pair_limit = 16; // line pairs in the picture

int32_t lines_measured = 0;
int32_t pair_counter = 0;
int32_t line1_start = 0;
int32_t line2_start = LINE_ELEMENTS;
int32_t line1_src = 0, line1_width = 0, line1_margin = 0;
int32_t line2_src = 0, line2_width = 0, line2_margin = 0;
int32_t line1_reveal = 0, line2_reveal = 0;
int32_t line1_erase = 0, line2_erase = 0;
int32_t hold_before_erase = FIRST_HOLD;
int32_t hold_after_erase = FIRST_HOLD;

void scroller_reset() {
    lines_measured = 0;
    pair_counter = 0;
    line1_start = 0;
    line2_start = LINE_ELEMENTS;
    line1_src = line1_width = line1_margin = 0;
    line2_src = line2_width = line2_margin = 0;
    line1_reveal = line2_reveal = 0;
    line1_erase = line2_erase = 0;
    hold_before_erase = FIRST_HOLD;
    hold_after_erase = FIRST_HOLD;
}

// Adds a frame's advance to a reveal or wipe counter.
static void advance(int32_t& counter, int32_t step) {
    counter = counter + step > COUNTER_CEILING ? COUNTER_CEILING : counter + step;
}

// Per channel (d + s) / 2, top byte 0.
static uint32_t average(uint32_t d, uint32_t s) {
    return ((d & 0xFEFEFEu) >> 1) + ((s & 0xFEFEFEu) >> 1) + (d & s & 0x010101u);
}

enum { TEXT_MODE, SHADOW_MODE };

// Draws columns [from, to) of a line whose drawn part starts at picture
// element src; dest is the back-buffer offset where the line's column 0 lands
// on its first row. Columns outside the 320-pixel row are clipped, so a shifted
// shadow never spills into the next row or past the buffer.
//
// Black text pixels are transparent: there the screen pixel is written back
// as it was, which lets the compiler run the row several pixels at a time.
template <int mode>
PIXEL_LOOPS static void draw_span(const uint32_t* picture, int32_t src, int32_t dest, int32_t from, int32_t to) {
    const int32_t pitch = screen_pitch; // a local: the stores below cannot change it
    int32_t row = dest >= 0 ? dest / pitch : -((-dest + pitch - 1) / pitch);
    int32_t column = dest - row * pitch;
    if (from < -column) from = -column;
    if (to > SCREEN_WIDTH - column) to = SCREEN_WIDTH - column;
    const int32_t count = to - from;
    if (count <= 0) return;
    const uint32_t* s_row = picture + src + from;
    uint32_t* d_row = back_pixels + dest + from;
    for (int32_t r = 0; r < LINE_ROWS; r++, s_row += TEXT_WIDTH, d_row += pitch) {
        for (int32_t c = 0; c < count; c++) {
            uint32_t s = s_row[c];
            uint32_t d = d_row[c];
            // The shadow adds only an eighth of the text: it darkens.
            uint32_t text = mode == SHADOW_MODE ? (s >> 2) & 0x3F3F3Fu : s;
            d_row[c] = s == 0 ? d : average(d, text);
        }
    }
}

// Non-black pixels at the start of a line's first row, at most MARKER_SCAN_LIMIT.
static int32_t marker_length(const uint32_t* picture, int32_t start) {
    int32_t k = 0;
    while (k < MARKER_SCAN_LIMIT && picture[start + k] != 0) k++;
    return k;
}

// The drawn part of a line: centred in columns m .. 259 - m, m = marker + 1.
static void measure_line(const uint32_t* picture, int32_t start, int32_t& src, int32_t& width, int32_t& margin) {
    int32_t m = marker_length(picture, start) + 1;
    src = start + m;
    width = 2 * (TEXT_WIDTH / 2 - m);
    margin = TEXT_WIDTH - width - m;
}

static void measure_pair(const uint32_t* picture) {
    if (pair_counter == pair_limit) { // back to the top of the picture
        line1_start = 0;
        line2_start = LINE_ELEMENTS;
        pair_counter = 0;
    }
    pair_counter++;
    measure_line(picture, line1_start, line1_src, line1_width, line1_margin);
    measure_line(picture, line2_start, line2_src, line2_width, line2_margin);
    lines_measured = 1;
}

static void next_pair() {
    line1_reveal = line2_reveal = 0;
    line1_erase = line2_erase = 0;
    hold_before_erase = NEXT_HOLD;
    hold_after_erase = NEXT_HOLD;
    line1_start += 2 * LINE_ELEMENTS;
    line2_start += 2 * LINE_ELEMENTS;
    lines_measured = 0;
}

void draw_text_scroller() {
    const uint32_t* picture = picture_lock(font_surface);
    if (!picture) return; // no text this frame; the state waits
    if (!lines_measured) measure_pair(picture);

    int32_t step = 2 * animation_step(frame_step);
    advance(line1_reveal, step);
    bool line1_revealing = line1_reveal < line1_width;
    if (!line1_revealing && line1_erase == 0) advance(line2_reveal, step);

    int32_t line1_dest = text_line1_origin + line1_margin;
    int32_t line2_dest = text_line2_origin + line2_margin;

    // The shadow, displaced with the small flare.
    int32_t shift = path_offset[path_pos_a];
    if (line1_revealing) {
        draw_span<SHADOW_MODE>(picture, line1_src, line1_dest + shift, 0, line1_reveal);
    } else {
        if (line1_erase == 0) draw_span<SHADOW_MODE>(picture, line1_src, line1_dest + shift, 0, line1_width);
        else if (line1_erase < line1_width)
            draw_span<SHADOW_MODE>(picture, line1_src, line1_dest + shift, line1_erase, line1_width);

        if (line2_reveal < line2_width)
            draw_span<SHADOW_MODE>(picture, line2_src, line2_dest + shift, 0, line2_reveal);
        else if (line2_erase == 0)
            draw_span<SHADOW_MODE>(picture, line2_src, line2_dest + shift, 0, line2_width);
        else if (line2_erase < line2_width)
            draw_span<SHADOW_MODE>(picture, line2_src, line2_dest + shift, line2_erase, line2_width);
    }

    // The text, in place; the stages move on here.
    if (line1_revealing) {
        draw_span<TEXT_MODE>(picture, line1_src, line1_dest, 0, line1_reveal);
        picture_unlock(font_surface);
        return;
    }
    if (line1_erase == 0) draw_span<TEXT_MODE>(picture, line1_src, line1_dest, 0, line1_width);
    else if (line1_erase < line1_width) draw_span<TEXT_MODE>(picture, line1_src, line1_dest, line1_erase, line1_width);
    else advance(line2_erase, step); // line 1 is gone: wipe line 2

    if (line2_reveal < line2_width) {
        draw_span<TEXT_MODE>(picture, line2_src, line2_dest, 0, line2_reveal);
    } else if (line2_erase == 0) {
        draw_span<TEXT_MODE>(picture, line2_src, line2_dest, 0, line2_width);
        hold_before_erase--;
        if (hold_before_erase <= 0) advance(line1_erase, step);
    } else if (line2_erase < line2_width) {
        draw_span<TEXT_MODE>(picture, line2_src, line2_dest, line2_erase, line2_width);
    } else {
        hold_after_erase--;
        if (hold_after_erase == 0) next_pair();
    }
    picture_unlock(font_surface);
}
