// sdl_display.cpp - the display on SDL2: the window covering the screen
// stands in for the exclusive 320 x 240 mode, and Alt+Enter turns it into a
// window of its own and back; the back buffer is a streaming texture, scaled
// nearest-neighbour to the largest whole multiple that fits the window (4:3
// kept, black bars around) and presented with vsync as the flip. The
// flips are paced to 60 a second (platform/common/flip_loop.h) whatever the
// desktop's refresh rate, and by the clock when there is no vsync. The
// pictures are plain memory.
#include <SDL.h>

#include "platform/common/clock.h"
#include "platform/common/flip_loop.h"
#include "platform/common/memory_surface.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace {
SDL_Renderer* renderer = nullptr;
SDL_Texture* back_texture = nullptr;
bool texture_locked = false;
bool targets_reset = false; // the texture's contents are gone
bool device_reset = false;  // the texture itself is gone
bool full_screen = false;   // the window covers the screen for the display
// Paced for the display's refresh rate with vsync; for 0 without it, when
// the display does not say, or once the presents turn out not to wait for
// its blanks.
FlipLoop flip_loop;
} // namespace

// The display's refresh when presents wait for it, else 0.
static uint32_t paced_refresh() {
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_PRESENTVSYNC)) return 0;
    SDL_DisplayMode mode;
    int display = sdl_window ? SDL_GetWindowDisplayIndex(sdl_window) : -1;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 0;
    return uint32_t(mode.refresh_rate);
}

// The steps of the open, in their order; the number of the first that fails.
static int open_steps(int width, int height, int32_t* row_bytes) {
    if (!sdl_window || SDL_GetNumVideoDisplays() <= 0) return DISPLAY_STEP_DEVICE;
    if (SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return DISPLAY_STEP_EXCLUSIVE;
    full_screen = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_SOFTWARE);
    flip_loop.refresh_hz = paced_refresh();
    flip_loop.pacing = FlipPacing();
    if (!renderer) return DISPLAY_STEP_MODES;
    if (SDL_RenderSetLogicalSize(renderer, width, height) != 0) return DISPLAY_STEP_MODE;
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    back_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    targets_reset = false;
    device_reset = false;
    if (!back_texture) return DISPLAY_STEP_CHAIN;
    // The row length is the one a lock hands out.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(back_texture, nullptr, &pixels, &pitch) != 0) return DISPLAY_STEP_ROW_BYTES;
    SDL_UnlockTexture(back_texture);
    *row_bytes = pitch;
    return DISPLAY_STEP_NONE;
}

int32_t platform_display_open(int width, int height, int* failed_step) {
    int32_t row_bytes = 0;
    int failed = open_steps(width, height, &row_bytes);
    if (failed_step) *failed_step = failed;
    return failed == DISPLAY_STEP_NONE ? row_bytes : 0;
}

// Alt+Enter: full screen becomes a resizable window three times the picture's
// size (or the largest whole multiple the desktop holds), centred, and back.
// The renderer and the texture stay; the logical size keeps the picture crisp
// at whatever size the window is given.
void sdl_display_toggle_window() {
    if (!sdl_window || !renderer) return;
    int display = SDL_GetWindowDisplayIndex(sdl_window);
    if (!full_screen) {
        // Back to the borderless window covering the display it was made as,
        // so the screen is covered even where no window manager takes the
        // full-screen request.
        SDL_Rect bounds;
        SDL_SetWindowResizable(sdl_window, SDL_FALSE);
        SDL_SetWindowBordered(sdl_window, SDL_FALSE);
        if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowPosition(sdl_window, bounds.x, bounds.y);
            SDL_SetWindowSize(sdl_window, bounds.w, bounds.h);
        }
        if (SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) full_screen = true;
        return;
    }
    if (SDL_SetWindowFullscreen(sdl_window, 0) != 0) return;
    full_screen = false;
    int width = 0, height = 0;
    SDL_RenderGetLogicalSize(renderer, &width, &height);
    int scale = 3;
    SDL_Rect usable;
    if (width > 0 && height > 0 && display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0)
        while (scale > 1 && (width * scale > usable.w || height * scale > usable.h)) --scale;
    SDL_SetWindowBordered(sdl_window, SDL_TRUE);
    SDL_SetWindowResizable(sdl_window, SDL_TRUE);
    SDL_SetWindowSize(sdl_window, width * scale, height * scale);
    SDL_SetWindowPosition(sdl_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void platform_display_close() {
    if (full_screen && sdl_window) SDL_SetWindowFullscreen(sdl_window, 0);
    full_screen = false;
    if (back_texture && texture_locked) SDL_UnlockTexture(back_texture);
    sdl_display_drop();
}

bool platform_back_lock(uint32_t** pixels, int32_t* row_bytes) {
    void* memory = nullptr;
    int pitch = 0;
    if (!back_texture || texture_locked || SDL_LockTexture(back_texture, nullptr, &memory, &pitch) != 0) return false;
    texture_locked = true;
    *pixels = static_cast<uint32_t*>(memory);
    *row_bytes = pitch;
    return true;
}

void platform_back_unlock() {
    if (back_texture && texture_locked) SDL_UnlockTexture(back_texture);
    texture_locked = false;
}

static void present_back_texture() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, back_texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void platform_flip() {
    if (!renderer || !back_texture) return;
    // With vsync a present waits for the blank, so presenting the same picture
    // again is the wait that keeps it one blank more.
    static const FlipOps ops = {clock_us, platform_sleep_ms, present_back_texture, present_back_texture, nullptr};
    flip_loop_run(&flip_loop, ops);
}

bool platform_display_is_lost() { return targets_reset || device_reset; }

int platform_display_restore() {
    if (device_reset) return RESTORE_WRONG_MODE;
    targets_reset = false;
    return RESTORE_OK;
}

// The pictures live in plain memory (platform/common/memory_surface.cpp locks and
// loads them); the renderer never sees them.
PlatformSurface* platform_surface_create(int width, int height) { return memory_surface_create(width, height); }

void sdl_display_drop() {
    if (back_texture) {
        SDL_DestroyTexture(back_texture);
        back_texture = nullptr;
    }
    texture_locked = false;
    if (renderer) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
}

void sdl_display_note_reset(bool device) {
    if (device)
        device_reset = true;
    else
        targets_reset = true;
}
