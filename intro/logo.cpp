// logo.cpp - the two plain picture passes that frame the screen: the logo
// band, copied opaque into rows 140..239 every frame, and the border drawn
// over rows 0..139, where exact black (the whole pixel 0) is transparent.
//
// The back buffer is never cleared: the logo rewrites the lower rows whole,
// and in the upper rows every pixel is either the tunnel's or a non-black
// border pixel, since the border's black lies inside the tunnel rectangle.
#include <cstring>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "platform/vectors.h"
#if WIDE_VECTOR_LOOPS
#include <immintrin.h>
#endif

enum {
    LOGO_TOP = 140,
    LOGO_ROWS = picture_list[PICTURE_LOGO].height,
    FRAME_ROWS = picture_list[PICTURE_RAHMEN].height,
};
static_assert(picture_list[PICTURE_LOGO].width == SCREEN_WIDTH && picture_list[PICTURE_RAHMEN].width == SCREEN_WIDTH,
              "the logo band and the border are as wide as the screen, row for row");
static_assert(SCREEN_WIDTH % 16 == 0, "the border's rows go sixteen pixels at a time");

void draw_logo_band() {
    if (!back_pixels) return;
    const uint32_t* logo = picture_lock(logo_surface);
    if (!logo) return;
    for (int r = 0; r < LOGO_ROWS; r++) {
        const uint32_t* in = logo + r * SCREEN_WIDTH;
        uint32_t* out = back_pixels + (LOGO_TOP + r) * screen_pitch;
        std::memcpy(out, in, SCREEN_WIDTH * sizeof(uint32_t));
    }
    picture_unlock(logo_surface);
}

// The border over rows 0..139 of the screen at screen (rows pitch apart):
// every pixel is written, black ones with what was there, a select without a
// branch that runs several pixels at a time.
PIXEL_LOOPS static void overlay_selected(const uint32_t* frame, uint32_t* screen, int32_t pitch) {
    for (int y = 0; y < FRAME_ROWS; y++) {
        const uint32_t* in = frame + y * SCREEN_WIDTH;
        uint32_t* out = screen + y * pitch;
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            uint32_t under = out[x];
            out[x] = in[x] != 0 ? in[x] : under;
        }
    }
}

#if WIDE_VECTOR_LOOPS
// The same sixteen pixels at a time, only the non-black ones written: the
// screen is not read, and not written at all where the border is black
// (most of the tunnel's rectangle).
__attribute__((target("avx512f"))) static void overlay_masked(const uint32_t* frame, uint32_t* screen,
                                                              int32_t pitch) {
    for (int y = 0; y < FRAME_ROWS; y++) {
        const uint32_t* in = frame + y * SCREEN_WIDTH;
        uint32_t* out = screen + y * pitch;
        for (int x = 0; x < SCREEN_WIDTH; x += 16) {
            __m512i pixels = _mm512_loadu_si512(in + x);
            __mmask16 drawn = _mm512_test_epi32_mask(pixels, pixels);
            if (drawn) _mm512_mask_storeu_epi32(out + x, drawn, pixels);
        }
    }
}

bool frame_overlay_masked = widest_vectors() >= 512;
#else
// Built without the masked stores: either way is the select loop.
bool frame_overlay_masked = false;
static void overlay_masked(const uint32_t* frame, uint32_t* screen, int32_t pitch) {
    overlay_selected(frame, screen, pitch);
}
#endif

void draw_frame_overlay() {
    if (!back_pixels) return;
    const uint32_t* frame = picture_lock(frame_surface);
    if (!frame) return;
    if (frame_overlay_masked) overlay_masked(frame, back_pixels, screen_pitch);
    else IN_WIDEST_FORM(overlay_selected(frame, back_pixels, screen_pitch));
    picture_unlock(frame_surface);
}
