// picture_sizes.h - the seven pictures the intro draws from: the name of each
// bitmap resource and the size the intro reads it at. The display makes its
// surfaces from this list, and the embedder refuses a bitmap of another size.
#pragma once

struct PictureSize {
    const char* resource;
    int width;
    int height;
};

enum { PICTURE_TEXTURE, PICTURE_LOGO, PICTURE_LENS, PICTURE_TEXT, PICTURE_RAHMEN, PICTURE_HERZ, PICTURE_FPS,
       PICTURE_COUNT };

inline constexpr PictureSize picture_sizes[PICTURE_COUNT] = {
    {"TEXTURE", 256, 256}, {"LOGO", 320, 100}, {"LENS", 166, 65}, {"TEXT", 260, 736},
    {"RAHMEN", 320, 140},  {"HERZ", 320, 240}, {"FPS", 170, 8},
};
