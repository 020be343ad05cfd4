// picture_list.h - the seven pictures the intro draws from, in the order the
// display makes and loads them: the display's name for each, the bitmap
// resource it is loaded from, the size the intro reads it at, the bits per
// pixel the committed bitmap is stored with, and the texts shown when its
// surface cannot be had or it cannot be loaded. The display and its loader,
// the passes, the embedder, the picture generators and the tests all read
// this one list; it is plain data, so every tool can include it.
#pragma once

enum { PICTURE_TEXTURE, PICTURE_LOGO, PICTURE_LENS, PICTURE_TEXT, PICTURE_RAHMEN, PICTURE_HERZ, PICTURE_FPS,
       PICTURE_COUNT };

struct PictureEntry {
    const char* surface;  // the display's name for the picture
    const char* resource; // the embedded bitmap it is loaded from
    int width;
    int height;
    int bits; // the committed bitmap's bits per pixel; below 24 it has a palette of 1 << bits entries
    const char* create_failed; // when its surface cannot be had
    const char* load_failed;   // when its bitmap cannot be loaded into it
};

inline constexpr PictureEntry picture_list[PICTURE_COUNT] = {
    {"texture_surface", "TEXTURE", 256, 256, 8, "-> CreateSurface (Texture GFX) <-", "-> Can't load texture gfx <-\n"},
    {"logo_surface", "LOGO", 320, 100, 8, "-> CreateSurface (Logo GFX) <-", "-> Can't load logo gfx <-\n"},
    {"lens_surface", "LENS", 166, 65, 24, "-> CreateSurface (Lens GFX) <-", "-> Cant't load lens gfx <-\n"},
    {"font_surface", "TEXT", 260, 736, 4, "-> CreateSurface (Font GFX) <-", "-> Can't load font gfx <-\n"},
    {"frame_surface", "RAHMEN", 320, 140, 8, "-> CreateSurface (Frame GFX) <-", "-> Can't load border gfx <-\n"},
    {"heart_surface", "HERZ", 320, 240, 8, "-> CreateSurface (Heart GFX) <-", "-> Can't load heart gfx <-\n"},
    {"fps_surface", "FPS", 170, 8, 4, "-> CreateSurface (Fps GFX) <-", "-> Can't load fps gfx <-\n"},
};

// The picture's size as a bitmap resource: the 40-byte header, the palette
// and the rows, each padded to four bytes.
constexpr int picture_resource_bytes(const PictureEntry& picture) {
    const int palette = picture.bits < 24 ? 4 << picture.bits : 0;
    return 40 + palette + (picture.width * picture.bits + 31) / 32 * 4 * picture.height;
}
