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
    TEXT_WIDTH = picture_list[PICTURE_TEXT].width, // picture row length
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
TextLine text_lines[2] = {{0, 0, 0, 0, 0, 0}, {LINE_ELEMENTS, 0, 0, 0, 0, 0}};
int32_t hold_before_erase = FIRST_HOLD;
int32_t hold_after_erase = FIRST_HOLD;

void scroller_reset() {
    lines_measured = 0;
    pair_counter = 0;
    text_lines[0] = TextLine{0, 0, 0, 0, 0, 0};
    text_lines[1] = TextLine{LINE_ELEMENTS, 0, 0, 0, 0, 0};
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

// Where a line stands in its pair's life, and the columns [from, to) it shows.
enum LineStage { LINE_REVEALING, LINE_SHOWN, LINE_WIPING, LINE_GONE };
struct LineSpan {
    LineStage stage;
    int32_t from, to;
};

// Revealed from the left until reveal reaches the width, then whole until
// the wipe begins, then wiped from the left until nothing is left.
static LineSpan visible_span(const TextLine& line) {
    if (line.reveal < line.width) return {LINE_REVEALING, 0, line.reveal};
    if (line.erase == 0) return {LINE_SHOWN, 0, line.width};
    if (line.erase < line.width) return {LINE_WIPING, line.erase, line.width};
    return {LINE_GONE, 0, 0};
}

// Draws what line i of the pair shows, in one layer, `shift` pixels from
// its place; returns the line's stage.
template <int mode>
static LineStage draw_line(const uint32_t* picture, int32_t i, int32_t shift) {
    const TextLine& line = text_lines[i];
    LineSpan span = visible_span(line);
    int32_t origin = i == 0 ? text_line1_origin : text_line2_origin;
    if (span.stage != LINE_GONE)
        IN_WIDEST_FORM(draw_span<mode>(picture, line.src, origin + line.margin + shift, span.from, span.to));
    return span.stage;
}

// Non-black pixels at the start of a line's first row, at most MARKER_SCAN_LIMIT.
static int32_t marker_length(const uint32_t* picture, int32_t start) {
    int32_t k = 0;
    while (k < MARKER_SCAN_LIMIT && picture[start + k] != 0) k++;
    return k;
}

// The drawn part of a line: centred in columns m .. 259 - m, m = marker + 1.
static void measure_line(const uint32_t* picture, TextLine& line) {
    int32_t m = marker_length(picture, line.start) + 1;
    line.src = line.start + m;
    line.width = 2 * (TEXT_WIDTH / 2 - m);
    line.margin = TEXT_WIDTH - line.width - m;
}

static void measure_pair(const uint32_t* picture) {
    if (pair_counter == pair_limit) { // back to the top of the picture
        text_lines[0].start = 0;
        text_lines[1].start = LINE_ELEMENTS;
        pair_counter = 0;
    }
    pair_counter++;
    for (TextLine& line : text_lines) measure_line(picture, line);
    lines_measured = 1;
}

static void next_pair() {
    for (TextLine& line : text_lines) {
        line.reveal = line.erase = 0;
        line.start += 2 * LINE_ELEMENTS;
    }
    hold_before_erase = NEXT_HOLD;
    hold_after_erase = NEXT_HOLD;
    lines_measured = 0;
}

void draw_text_scroller() {
    const uint32_t* picture = picture_lock(font_surface);
    if (!picture) return; // no text this frame; the state waits
    if (!lines_measured) measure_pair(picture);

    TextLine& first = text_lines[0];
    TextLine& second = text_lines[1];
    int32_t step = 2 * animation_step(frame_step);
    advance(first.reveal, step);
    // Line 2 waits while line 1 is revealed, and stops once line 1's wipe has begun.
    bool first_revealing = first.reveal < first.width;
    if (!first_revealing && first.erase == 0) advance(second.reveal, step);
    int32_t lines_shown = first_revealing ? 1 : 2;

    // The shadow, displaced with the small flare.
    int32_t shift = path_offset[path_pos_a];
    for (int32_t i = 0; i < lines_shown; i++) draw_line<SHADOW_MODE>(picture, i, shift);

    // The text, in place; the stages move on here, each once its line is drawn.
    LineStage first_stage = draw_line<TEXT_MODE>(picture, 0, 0);
    if (first_stage != LINE_REVEALING) {
        if (first_stage == LINE_GONE) advance(second.erase, step); // line 1 is gone: wipe line 2
        LineStage second_stage = draw_line<TEXT_MODE>(picture, 1, 0);
        if (second_stage == LINE_SHOWN) {
            hold_before_erase--;
            if (hold_before_erase <= 0) advance(first.erase, step);
        } else if (second_stage == LINE_GONE) {
            hold_after_erase--;
            if (hold_after_erase == 0) next_pair();
        }
    }
    picture_unlock(font_surface);
}
