// flares.cpp - three lens-flare sprites, small to large, ride along the
// closed path one behind the other. Each sprite pixel is blended over the
// screen with its own luminance (the picture's top byte) as the opacity, so
// the black surroundings leave the screen untouched and the bright core all
// but replaces it. The path keeps every sprite fully on screen.
#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"

enum { LENS_WIDTH = picture_list[PICTURE_LENS].width }; // row length of the LENS picture

struct FlareSprite {
    int32_t column; // first picture column
    int32_t width;
    int32_t height;
};

static const FlareSprite small_flare = {122, 43, 44};
static const FlareSprite medium_flare = {65, 53, 57};
static const FlareSprite large_flare = {0, 65, 65};

// Each channel moves from d towards s by L / 256, out = d + floor((s - d) L / 256),
// the shift flooring so that the result lies between the two. The same value
// is floor((d (256 - L) + s L) / 256), whose terms are never negative and
// never exceed 65280 per channel: red and blue share one 32-bit multiply
// (16 bits apart), green takes another, and no channel carries into the next.
// Written so, the loop below runs several pixels at a time.
static inline uint32_t blend_flare(uint32_t s, uint32_t d) {
    uint32_t luminance = s >> 24;
    uint32_t rest = 256 - luminance;
    uint32_t red_blue = (((s & 0xFF00FFu) * luminance + (d & 0xFF00FFu) * rest) >> 8) & 0xFF00FFu;
    uint32_t green = (((s & 0x00FF00u) * luminance + (d & 0x00FF00u) * rest) >> 8) & 0x00FF00u;
    return red_blue | green; // top byte 0
}

PIXEL_LOOPS static void draw_flare(const uint32_t* picture, const FlareSprite& sprite, int32_t position) {
    // Held in locals: the stores into the screen could otherwise alias them,
    // and the inner loop's length must be known to run it pixels at a time.
    const int32_t width = sprite.width;
    const int32_t height = sprite.height;
    const int32_t pitch = screen_pitch;
    const uint32_t* s_row = picture + sprite.column;
    uint32_t* d_row = back_pixels + path_y[position] * pitch + path_x[position];
    for (int32_t r = 0; r < height; r++, s_row += LENS_WIDTH, d_row += pitch)
        for (int32_t c = 0; c < width; c++) d_row[c] = blend_flare(s_row[c], d_row[c]);
}

void draw_lens_flares() {
    const uint32_t* picture = picture_lock(lens_surface);
    if (!picture) return;
    // Later sprites blend over earlier ones.
    IN_WIDEST_FORM(draw_flare(picture, small_flare, path_pos_a));
    IN_WIDEST_FORM(draw_flare(picture, medium_flare, path_pos_b));
    IN_WIDEST_FORM(draw_flare(picture, large_flare, path_pos_c));
    picture_unlock(lens_surface);
}
