// display.cpp - the display device: mode, flip chain and offscreen pictures,
// created in a fixed order, released in a fixed order, repaired when lost.
#include "display/display.h"

#include "display/picture_sizes.h"
#include "intro/tables.h"
#include "platform/platform.h"
#include "shell/shell.h"

static constexpr Picture picture_of(int which) {
    return {nullptr, picture_sizes[which].width, picture_sizes[which].height, picture_sizes[which].resource};
}
Picture texture_surface = picture_of(PICTURE_TEXTURE);
Picture logo_surface = picture_of(PICTURE_LOGO);
Picture lens_surface = picture_of(PICTURE_LENS);
Picture font_surface = picture_of(PICTURE_TEXT);
Picture frame_surface = picture_of(PICTURE_RAHMEN);
Picture heart_surface = picture_of(PICTURE_HERZ);
Picture fps_surface = picture_of(PICTURE_FPS);

int32_t screen_pitch = SCREEN_WIDTH;
int32_t text_line1_origin = 0;
int32_t text_line2_origin = 0;

// Which display objects exist.
static bool have_device = false;  // the display device
static bool have_modes = false;   // the interface that sets modes and makes surfaces
static bool have_chain = false;   // visible page and back buffer

// The pictures in creation (and load) order, with the text shown when their
// memory cannot be had.
struct PictureSlot {
    Picture* picture;
    const char* create_failed;
};
static const PictureSlot picture_slots[7] = {
    {&texture_surface, "-> CreateSurface (Texture GFX) <-"},
    {&logo_surface, "-> CreateSurface (Logo GFX) <-"},
    {&lens_surface, "-> CreateSurface (Lens GFX) <-"},
    {&font_surface, "-> CreateSurface (Font GFX) <-"},
    {&frame_surface, "-> CreateSurface (Frame GFX) <-"},
    {&heart_surface, "-> CreateSurface (Heart GFX) <-"},
    {&fps_surface, "-> CreateSurface (Fps GFX) <-"},
};

// The window can go away while the display starts: its destroy notification
// may come from inside a display call, and the window procedure's release
// then misses what that call had just made. Nothing more is built for a
// window that is gone; what is left is released and display_init returns
// false without a message.
static bool window_gone_during(bool destroyed_before) {
    if (!window_destroyed || destroyed_before) return false;
    display_release();
    if (have_chain) {
        platform_display_release_chain();
        have_chain = false;
    }
    for (const PictureSlot& slot : picture_slots) {
        platform_surface_free(slot.picture->surface);
        slot.picture->surface = nullptr;
    }
    return true;
}

bool display_init() {
    const bool destroyed = window_destroyed;
    if (!platform_display_create()) return fatal_error("-> DirectDrawCreate failed! <-");
    have_device = true;
    if (window_gone_during(destroyed)) return false;
    if (!platform_display_set_exclusive()) return fatal_error("-> SetCooperativeLevel failed! <-");
    if (window_gone_during(destroyed)) return false;
    if (!platform_display_open_modes()) return fatal_error("-> QueryInterface failed! <-");
    have_modes = true;
    if (window_gone_during(destroyed)) return false;
    if (!platform_display_set_mode(SCREEN_WIDTH, SCREEN_HEIGHT, 32))
        return fatal_error("    -> SetDisplayMode failed! <-\n\n-> No 320x240x32bpp support! <-");
    if (window_gone_during(destroyed)) return false;
    if (!platform_display_create_chain()) return fatal_error("-> CreateSurface (Primary) failed! <-");
    have_chain = true;
    if (window_gone_during(destroyed)) return false;
    if (!platform_display_get_back_buffer()) return fatal_error("-> GetAttachedSurface failed! <-");
    int32_t row_bytes = 0;
    if (!platform_display_back_row_bytes(&row_bytes))
        return fatal_error("-> GetSurfaceDesc (Backbuffer) failed! <-");
    if (window_gone_during(destroyed)) return false;

    screen_pitch = row_bytes / 4;
    text_line1_origin = 43 * screen_pitch + 30;
    text_line2_origin = 74 * screen_pitch + 30;

    for (const PictureSlot& slot : picture_slots) {
        Picture& picture = *slot.picture;
        picture.surface = platform_surface_create(picture.width, picture.height);
        if (!picture.surface) return fatal_error(slot.create_failed);
        if (window_gone_during(destroyed)) return false;
    }
    if (!load_pictures()) return false;
    build_path_offsets();
    return true;
}

void display_release() {
    if (have_device) {
        platform_display_release_device();
        have_device = false;
    }
    if (!have_modes) return;
    if (have_chain) {
        platform_display_release_chain();
        have_chain = false;
    }
    for (const PictureSlot& slot : picture_slots) {
        if (slot.picture->surface) {
            platform_surface_free(slot.picture->surface);
            slot.picture->surface = nullptr;
        }
    }
    platform_display_release_modes();
    have_modes = false;
}

bool display_restore() {
    int result = platform_display_restore();
    if (result == RESTORE_WRONG_MODE) {
        display_release();
        return display_init();
    }
    return result == RESTORE_OK;
}

void display_restore_desktop() {
    if (have_modes) platform_display_restore_desktop();
}

// The passes read a picture as packed rows: the platform makes no surface
// whose rows lie further apart.
uint32_t* picture_lock(Picture& picture) {
    if (!picture.surface) return nullptr;
    int32_t row_bytes = 0;
    return platform_surface_lock(picture.surface, &row_bytes);
}

void picture_unlock(Picture& picture) {
    if (picture.surface) platform_surface_unlock(picture.surface);
}

uint32_t* back_buffer_lock() {
    if (!have_chain) return nullptr;
    uint32_t* pixels = nullptr;
    int32_t row_bytes = 0;
    if (!platform_back_lock(&pixels, &row_bytes)) return nullptr;
    return pixels;
}

void back_buffer_unlock() { platform_back_unlock(); }

void display_flip() {
    if (have_chain) platform_flip();
}

bool display_is_lost() { return have_chain && platform_display_is_lost(); }
