// display.h - the 320 x 240 x 32-bit display, its back buffer and the seven
// offscreen pictures. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "display/picture_list.h"

struct PlatformSurface;

enum { SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240 };

// An offscreen picture: width x height packed 32-bit pixels, top row first,
// blue in bits 0..7, green 8..15, red 16..23, luminance in 24..31, held in a
// surface of the platform's that is locked around every use.
struct Picture {
    PlatformSurface* surface; // null when the picture does not exist
    int width;
    int height;
    const char* resource; // the embedded bitmap it is loaded from
};

// The seven pictures in the order of picture_list, each at its size there.
extern std::array<Picture, PICTURE_COUNT> display_pictures;
inline Picture& texture_surface = display_pictures[PICTURE_TEXTURE];
inline Picture& logo_surface = display_pictures[PICTURE_LOGO];
inline Picture& lens_surface = display_pictures[PICTURE_LENS];
inline Picture& font_surface = display_pictures[PICTURE_TEXT];
inline Picture& frame_surface = display_pictures[PICTURE_RAHMEN];
inline Picture& heart_surface = display_pictures[PICTURE_HERZ];
inline Picture& fps_surface = display_pictures[PICTURE_FPS];

// The back buffer's row length in pixels, and the two text origins derived from it.
extern int32_t screen_pitch;
extern int32_t text_line1_origin; // column 30, row 43
extern int32_t text_line2_origin; // column 30, row 74

bool display_init();
// Releases everything that exists; safe to repeat.
void display_release();
// Repairs a lost display; a display of the wrong mode is rebuilt whole.
bool display_restore();
// Leaves the exclusive mode at once: the display closes, the pictures wait
// for display_release.
void display_restore_desktop();

// The picture's pixels, or null when it cannot be locked (the pass is skipped).
uint32_t* picture_lock(Picture& picture);
void picture_unlock(Picture& picture);

// The back buffer's pixels (rows screen_pitch apart), or null.
uint32_t* back_buffer_lock();
void back_buffer_unlock();
void display_flip();
bool display_is_lost();

// Loads the seven pictures and writes their luminance (picture loading).
bool load_pictures();
bool load_image_to_surface(Picture& picture, const char* name);
void encode_luminance_alpha(Picture& picture);
