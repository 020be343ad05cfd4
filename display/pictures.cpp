// pictures.cpp - decodes the seven embedded bitmaps into their pictures and
// writes each pixel's luminance into its top byte, so that black is exactly 0
// and every other colour is nonzero.
#include "display/display.h"
#include "platform/platform.h"
#include "shell/shell.h"

// A picture without a surface gives false before the platform is asked to decode anything.
bool load_image_to_surface(Picture& picture, const char* name) {
    return picture.surface && platform_surface_load_bitmap(picture.surface, name);
}

// The old top byte is never read, so a second run over the same pixels gives the same result. A
// picture that cannot be locked is left as it was, with no error reported.
void encode_luminance_alpha(Picture& picture) {
    uint32_t* pixels = picture_lock(picture);
    if (!pixels) return;
    // One flat count covers the picture because its rows are packed, with no gap between them.
    size_t count = size_t(picture.width) * size_t(picture.height);
    for (size_t i = 0; i < count; i++) {
        uint32_t b = pixels[i] & 0xFF;
        uint32_t g = (pixels[i] >> 8) & 0xFF;
        uint32_t r = (pixels[i] >> 16) & 0xFF;
        // The sum is at most 765, so the result fits a byte: r 200, g 100, b 30 gives 110. Blue 1
        // alone rounds down to 0, yet the pixel stays nonzero through its colour bits.
        uint32_t luminance = (r + g + b) / 3;
        pixels[i] = (luminance << 24) | (r << 16) | (g << 8) | b;
    }
    picture_unlock(picture);
}

// The first bitmap that fails ends the call with its own text, before any luminance is written.
bool load_pictures() {
    struct Load {
        Picture* picture;
        const char* failed;
    };
    const Load loads[7] = {
        {&texture_surface, "-> Can't load texture gfx <-\n"},
        {&logo_surface, "-> Can't load logo gfx <-\n"},
        {&lens_surface, "-> Cant't load lens gfx <-\n"},
        {&font_surface, "-> Can't load font gfx <-\n"},
        {&frame_surface, "-> Can't load border gfx <-\n"},
        {&heart_surface, "-> Can't load heart gfx <-\n"},
        {&fps_surface, "-> Can't load fps gfx <-\n"},
    };
    for (const Load& load : loads)
        if (!load_image_to_surface(*load.picture, load.picture->resource)) return fatal_error(load.failed);
    for (const Load& load : loads) encode_luminance_alpha(*load.picture);
    return true;
}
