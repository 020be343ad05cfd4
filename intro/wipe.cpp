// wipe.cpp - the closing wipe: after Escape a circle about the screen centre
// opens onto the end picture (HERZ). Its rows are traced with the integer
// midpoint method; each row's span is symmetric about the middle, so one left
// edge per row describes it. The table is rebuilt from scratch every frame.
#include <cstring>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"

enum { CENTRE_COLUMN = 160, CENTRE_ROW = 120 };
static_assert(picture_list[PICTURE_HERZ].width == SCREEN_WIDTH && picture_list[PICTURE_HERZ].height == SCREEN_HEIGHT,
              "the end picture covers the screen, row for row");

int32_t wipe_row_left[SCREEN_HEIGHT];

void set_wipe_extent(int32_t value, int32_t row) {
    if (row < 0 || row >= SCREEN_HEIGHT) return;
    wipe_row_left[row] = value < 0 ? 0 : value;
}

// Traces one octant and mirrors it; a later write to a row replaces an
// earlier one, which leaves each row with its widest span.
static void trace_circle(int32_t radius) {
    for (int32_t& left : wipe_row_left) left = WIPE_ROW_EMPTY;
    int32_t x = 0;
    int32_t y = radius;
    int32_t err = 1 - 2 * radius;
    while (x <= y) {
        set_wipe_extent(CENTRE_COLUMN - x, CENTRE_ROW + y);
        set_wipe_extent(CENTRE_COLUMN - y, CENTRE_ROW + x);
        set_wipe_extent(CENTRE_COLUMN - y, CENTRE_ROW - x);
        set_wipe_extent(CENTRE_COLUMN - x, CENTRE_ROW - y);
        if (err >= 0) {
            y--;
            err += 4 - 4 * y;
        }
        err += 4 * x + 2;
        x++;
    }
}

void draw_closing_wipe(uint8_t radius) {
    trace_circle(radius);
    const uint32_t* picture = picture_lock(heart_surface);
    if (!picture) return;
    // Opaque: inside the circle the end picture replaces every pixel.
    const int32_t pitch = screen_pitch;
    for (int32_t row = 0; row < SCREEN_HEIGHT; row++) {
        int32_t left = wipe_row_left[row];
        if (left == WIPE_ROW_EMPTY || left >= SCREEN_WIDTH - left) continue;
        std::memcpy(back_pixels + row * pitch + left, picture + row * SCREEN_WIDTH + left,
                    size_t(SCREEN_WIDTH - 2 * left) * sizeof(uint32_t));
    }
    picture_unlock(heart_surface);
}
