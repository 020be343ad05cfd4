// passes.h - the effect passes of one frame, in the order the frame draws them.
// Each runs with the back buffer locked (back_pixels, screen_pitch) and locks
// its own picture.
#pragma once

#include <cstdint>

#include "platform/vectors.h"

// The pixel loops are built for the baseline instruction set and for wider
// vectors, the widest the processor has picked when the program starts
// (platform/vectors.h; where the program picks itself, a call to one is
// written IN_WIDEST_FORM(call)). They do integer work only, so every build gives the
// same pixels.
#define PIXEL_LOOPS CLONED_VECTOR_LOOPS

void draw_logo_band();      // logo band below the tunnel
void draw_tunnel();         // textured tunnel with its black vanishing-point disc
void draw_text_scroller();  // the text lines and their moving shadow
void draw_frame_overlay();  // the border around the tunnel
void draw_lens_flares();    // three flare sprites along the path
void draw_closing_wipe(uint8_t radius); // the end picture inside a growing circle
void draw_fps_overlay();    // the frame rate in the top-left corner

// The border pass writes only its non-black pixels, sixteen at a time with
// masked stores, where the processor has them (set so at start); false holds
// it to the select loop every processor runs. Both draw the same pixels.
extern bool frame_overlay_masked;

// The text scroller's own state, advanced inside its pass once per call.
// One line of the pair on show:
struct TextLine {
    int32_t start;  // picture element of the line's top-left pixel
    int32_t src;    // picture element where its drawn part begins (set when measured)
    int32_t width;  // columns drawn (set when measured)
    int32_t margin; // columns from its screen origin to the drawn part (set when measured)
    int32_t reveal; // columns revealed so far (never clamped)
    int32_t erase;  // columns wiped away from the left
};
extern TextLine text_lines[2];    // the pair's first and second line
extern int32_t lines_measured;    // the current pair has been measured
extern int32_t pair_counter;      // pairs begun in this cycle through the text
extern int32_t hold_before_erase; // frames to hold once line 2 is complete
extern int32_t hold_after_erase;  // frames to pause once line 2 is wiped
// Back to the first pair with the long opening holds, for a fresh run.
void scroller_reset();

// The closing wipe's rows: the span of row k covers columns e .. 319 - e for
// e = wipe_row_left[k], or nothing when e is WIPE_ROW_EMPTY.
enum { WIPE_ROW_EMPTY = 319 };
extern int32_t wipe_row_left[240];
// Sets a row's left edge (0 when value is negative); rows outside 0..239 are ignored.
void set_wipe_extent(int32_t value, int32_t row);
