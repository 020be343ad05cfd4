// flares.cpp - three lens-flare sprites, small to large, ride along the
// closed path one behind the other. Each sprite pixel is blended over the
// screen with its own luminance (the picture's top byte) as the opacity, so
// the black surroundings leave the screen untouched and the bright core all
// but replaces it. The path keeps every sprite fully on screen.
#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"

enum { LENS_WIDTH = 166 }; // row length of the LENS picture

struct FlareSprite {
    int32_t column; // first picture column
    int32_t width;
    int32_t height;
};

static const FlareSprite small_flare = {122, 43, 44};
static const FlareSprite medium_flare = {65, 53, 57};
static const FlareSprite large_flare = {0, 65, 65};

// One channel moved from d towards s by L / 256; the shift floors, so the
// result always lies between the two and needs no clamping.
static uint32_t blend_channel(int32_t s, int32_t d, int32_t luminance) {
    return uint32_t(d + (((s - d) * luminance) >> 8));
}

static uint32_t blend_flare(uint32_t s, uint32_t d) {
    int32_t luminance = int32_t(s >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= blend_channel(int32_t((s >> shift) & 0xFF), int32_t((d >> shift) & 0xFF), luminance) << shift;
    return out;
}

static void draw_flare(const uint32_t* picture, const FlareSprite& sprite, int32_t position) {
    uint32_t* base = back_pixels + path_y[position] * screen_pitch + path_x[position];
    for (int32_t r = 0; r < sprite.height; r++) {
        const uint32_t* s_row = picture + r * LENS_WIDTH + sprite.column;
        uint32_t* d_row = base + r * screen_pitch;
        for (int32_t c = 0; c < sprite.width; c++) d_row[c] = blend_flare(s_row[c], d_row[c]);
    }
}

void draw_lens_flares() {
    const uint32_t* picture = picture_lock(lens_surface);
    if (!picture) return;
    // Later sprites blend over earlier ones.
    draw_flare(picture, small_flare, path_pos_a);
    draw_flare(picture, medium_flare, path_pos_b);
    draw_flare(picture, large_flare, path_pos_c);
    picture_unlock(lens_surface);
}
