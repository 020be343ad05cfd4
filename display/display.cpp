// display.cpp - the display device: mode, flip chain and offscreen pictures,
// created in a fixed order, released in a fixed order, repaired when lost.
#include "display/display.h"

#include "intro/tables.h"
#include "platform/platform.h"
#include "shell/shell.h"

// Made at compile time, so the pictures' sizes hold before any code runs.
static constexpr std::array<Picture, PICTURE_COUNT> pictures_from_list() {
    std::array<Picture, PICTURE_COUNT> pictures{};
    for (int i = 0; i < PICTURE_COUNT; i++)
        pictures[i] = {nullptr, picture_list[i].width, picture_list[i].height, picture_list[i].resource};
    return pictures;
}
std::array<Picture, PICTURE_COUNT> display_pictures = pictures_from_list();

int32_t screen_pitch = SCREEN_WIDTH;
int32_t text_line1_origin = 0;
int32_t text_line2_origin = 0;

// The back buffer can be locked and flipped: the display is open.
static bool have_chain = false;

// The text shown when a step of opening the display fails, by step.
static const char* const open_failed_texts[] = {
    "-> DirectDrawCreate failed! <-",                                       // DISPLAY_STEP_DEVICE
    "-> SetCooperativeLevel failed! <-",                                    // DISPLAY_STEP_EXCLUSIVE
    "-> QueryInterface failed! <-",                                         // DISPLAY_STEP_MODES
    "    -> SetDisplayMode failed! <-\n\n-> No 320x240x32bpp support! <-", // DISPLAY_STEP_MODE
    "-> CreateSurface (Primary) failed! <-",                                // DISPLAY_STEP_CHAIN
    "-> GetAttachedSurface failed! <-",                                     // DISPLAY_STEP_BACK_BUFFER
    "-> GetSurfaceDesc (Backbuffer) failed! <-",                            // DISPLAY_STEP_ROW_BYTES
};

static const char* open_failed_text(int step) {
    const int count = int(sizeof(open_failed_texts) / sizeof(open_failed_texts[0]));
    // A backend that names no step still fails with the first step's text.
    if (step < DISPLAY_STEP_DEVICE || step >= DISPLAY_STEP_DEVICE + count) step = DISPLAY_STEP_DEVICE;
    return open_failed_texts[step - DISPLAY_STEP_DEVICE];
}

// The window can go away while the display starts: its destroy notification
// may come from inside a platform call, and the window procedure's release
// then misses what the call went on to make. Nothing more is built for a
// window that is gone; what is left is released and display_init returns
// false without a message.
static bool window_gone_during(bool destroyed_before) {
    if (!window_destroyed || destroyed_before) return false;
    display_release();
    return true;
}

bool display_init() {
    const bool destroyed = window_destroyed;
    int failed_step = DISPLAY_STEP_NONE;
    int32_t row_bytes = platform_display_open(SCREEN_WIDTH, SCREEN_HEIGHT, &failed_step);
    if (window_gone_during(destroyed)) return false;
    if (row_bytes == 0) return fatal_error(open_failed_text(failed_step));
    have_chain = true;

    screen_pitch = row_bytes / 4;
    text_line1_origin = 43 * screen_pitch + 30;
    text_line2_origin = 74 * screen_pitch + 30;

    // The pictures' surfaces, in the list's order, each failure with its own text.
    for (int i = 0; i < PICTURE_COUNT; i++) {
        Picture& picture = display_pictures[i];
        picture.surface = platform_surface_create(picture.width, picture.height);
        if (!picture.surface) return fatal_error(picture_list[i].create_failed);
        if (window_gone_during(destroyed)) return false;
    }
    if (!load_pictures()) return false;
    build_path_offsets();
    return true;
}

// The display goes first (where the pictures belong to it, it empties them
// before its own interface), then the pictures.
void display_release() {
    have_chain = false;
    platform_display_close();
    for (Picture& picture : display_pictures) {
        if (picture.surface) {
            platform_surface_free(picture.surface);
            picture.surface = nullptr;
        }
    }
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
    have_chain = false;
    platform_display_close();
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
