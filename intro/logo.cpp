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

enum { LOGO_TOP = 140, LOGO_ROWS = 100, FRAME_ROWS = 140 };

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

void draw_frame_overlay() {
    if (!back_pixels) return;
    const uint32_t* frame = picture_lock(frame_surface);
    if (!frame) return;
    for (int y = 0; y < FRAME_ROWS; y++) {
        const uint32_t* in = frame + y * SCREEN_WIDTH;
        uint32_t* out = back_pixels + y * screen_pitch;
        // Every pixel is written, black ones with what was there: a select
        // without a branch, which runs several pixels at a time.
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            uint32_t under = out[x];
            out[x] = in[x] != 0 ? in[x] : under;
        }
    }
    picture_unlock(frame_surface);
}
