// fps_overlay.cpp - the measured frame rate in the top-left corner. The
// digits are composed inside the FPS picture's own slots (from its glyph row
// of 0..9) and the label and slots are then copied onto the screen at (1, 1)
// with exact black transparent. The slots keep the last digits drawn.
#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"

enum {
    FPS_WIDTH = picture_list[PICTURE_FPS].width, // row length of the FPS picture
    FPS_ROWS = picture_list[PICTURE_FPS].height,
    SLOT_WIDTH = 10,
    HUNDREDS_SLOT = 40, // first columns of the three digit slots
    TENS_SLOT = 50,
    ONES_SLOT = 60,
    FIRST_GLYPH = 70,   // digit d occupies columns 70 + 10 d .. 79 + 10 d
    SHOWN_COLUMNS = 70, // label and slots
    SHOWN_MAX = 999,    // there are only three digits
};

static void put_glyph(uint32_t* picture, uint32_t digit, int32_t slot) {
    for (int32_t y = 0; y < FPS_ROWS; y++)
        for (int32_t x = 0; x < SLOT_WIDTH; x++)
            picture[y * FPS_WIDTH + slot + x] = picture[y * FPS_WIDTH + FIRST_GLYPH + int32_t(digit) * SLOT_WIDTH + x];
}

static void clear_slot(uint32_t* picture, int32_t slot) {
    for (int32_t y = 0; y < FPS_ROWS; y++)
        for (int32_t x = 0; x < SLOT_WIDTH; x++) picture[y * FPS_WIDTH + slot + x] = 0;
}

void draw_fps_overlay() {
    uint32_t* picture = picture_lock(fps_surface);
    if (!picture) return;
    uint32_t value = fps_value > uint32_t(SHOWN_MAX) ? uint32_t(SHOWN_MAX) : fps_value;
    uint32_t hundreds = value / 100;
    if (hundreds == 0) clear_slot(picture, HUNDREDS_SLOT); // no leading zero
    else put_glyph(picture, hundreds, HUNDREDS_SLOT);
    put_glyph(picture, value / 10 % 10, TENS_SLOT);
    put_glyph(picture, value % 10, ONES_SLOT);

    for (int32_t y = 0; y < FPS_ROWS; y++) {
        const uint32_t* s = picture + y * FPS_WIDTH;
        uint32_t* d = back_pixels + (1 + y) * screen_pitch + 1;
        for (int32_t x = 0; x < SHOWN_COLUMNS; x++)
            if (s[x] != 0) d[x] = s[x];
    }
    picture_unlock(fps_surface);
}
