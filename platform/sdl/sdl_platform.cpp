// sdl_platform.cpp - the real backend on SDL2: a desktop-sized full-screen
// window stands in for the exclusive 320 x 240 mode; the back buffer is a
// streaming texture, scaled nearest-neighbour to the largest whole multiple
// that fits (4:3 kept, black bars around) and presented with vsync as the flip.
// The flips are paced to 60 a second (platform/common/flip_loop.h) whatever the
// desktop's refresh rate, and by the clock when there is no vsync.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/common/embedded.h"
#include "platform/common/clock.h"
#include "platform/common/flip_loop.h"
#include "platform/common/memory_surface.h"
#include "platform/platform.h"

namespace {
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* back_texture = nullptr;
WindowHandler handler = nullptr;
bool texture_locked = false;
bool targets_reset = false; // the texture's contents are gone
bool device_reset = false;  // the texture itself is gone
bool full_screen = false;   // the window covers the screen for the display
bool cursor_shown = true; // as last asked for; the video may start later
// Paced for the display's refresh rate with vsync; for 0 without it, when
// the display does not say, or once the presents turn out not to wait for
// its blanks.
FlipLoop flip_loop;

// The virtual-key code of an SDL key, or 0.
uint32_t virtual_key(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE: return KEY_ESCAPE;
    case SDLK_SPACE: return KEY_SPACE;
    case SDLK_LEFT: return KEY_LEFT;
    case SDLK_UP: return KEY_UP;
    case SDLK_RIGHT: return KEY_RIGHT;
    case SDLK_DOWN: return KEY_DOWN;
    default: break;
    }
    if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint32_t('0' + (key - SDLK_0));
    return 0;
}

void deliver(int kind, uint32_t key, bool minimized) {
    WindowEvent event = {kind, key, minimized};
    if (handler) handler(event);
}

void set_window_icon() {
    const EmbeddedResource* icon = embedded_find("IDI_MAIN_ICON");
    if (!icon || !window) return;
    SDL_RWops* rw = SDL_RWFromConstMem(icon->data, int(icon->size));
    SDL_Surface* surface = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
} // namespace

// ---------------------------------------------------------------------------
// Window

bool platform_window_create(const char* title, WindowHandler window_handler, int* failed_step) {
    if (failed_step) *failed_step = WINDOW_STEP_CLASS;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "intro: no display: %s\n", SDL_GetError());
        return false;
    }
    // Asked for before there was any video to ask.
    SDL_ShowCursor(cursor_shown ? SDL_ENABLE : SDL_DISABLE);
    if (failed_step) *failed_step = WINDOW_STEP_CREATE;
    SDL_DisplayMode desktop;
    int width = 640, height = 480;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        width = desktop.w;
        height = desktop.h;
    }
    window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!window) return false;
    if (failed_step) *failed_step = WINDOW_STEP_NONE;
    handler = window_handler;
    set_window_icon();
    SDL_RaiseWindow(window);
    // The first size notification arrives as the window is shown.
    deliver(WINDOW_SIZE, 0, false);
    return true;
}

void platform_window_destroy() {
    if (!window) return;
    if (back_texture) {
        SDL_DestroyTexture(back_texture);
        back_texture = nullptr;
    }
    if (renderer) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    SDL_DestroyWindow(window);
    window = nullptr;
    deliver(WINDOW_DESTROYED, 0, false);
}

void platform_pump_one() {
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return;
    switch (event.type) {
    case SDL_QUIT: platform_window_destroy(); break;
    case SDL_KEYDOWN:
        if (window) deliver(WINDOW_KEY_DOWN, virtual_key(event.key.keysym.sym), false);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: deliver(WINDOW_SIZE, 0, true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: deliver(WINDOW_SIZE, 0, false); break;
        case SDL_WINDOWEVENT_CLOSE: platform_window_destroy(); break;
        default: break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET: targets_reset = true; break;
    case SDL_RENDER_DEVICE_RESET: device_reset = true; break;
    default: break;
    }
}

// Posted as the run ends: nothing is left to handle it.
void platform_window_post_close() {}

void platform_show_cursor(bool shown) {
    cursor_shown = shown;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void platform_error_box(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, window);
}

// ---------------------------------------------------------------------------
// Clock

uint32_t platform_clock_ms() { return SDL_GetTicks(); }

// The display's refresh when presents wait for it, else 0.
static uint32_t paced_refresh() {
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_PRESENTVSYNC)) return 0;
    SDL_DisplayMode mode;
    int display = window ? SDL_GetWindowDisplayIndex(window) : -1;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 0;
    return uint32_t(mode.refresh_rate);
}

// ---------------------------------------------------------------------------
// Display

// The steps of the open, in their order; the number of the first that fails.
static int open_steps(int width, int height, int32_t* row_bytes) {
    if (!window || SDL_GetNumVideoDisplays() <= 0) return DISPLAY_STEP_DEVICE;
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return DISPLAY_STEP_EXCLUSIVE;
    full_screen = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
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

void platform_display_close() {
    if (full_screen && window) SDL_SetWindowFullscreen(window, 0);
    full_screen = false;
    if (back_texture) {
        if (texture_locked) SDL_UnlockTexture(back_texture);
        SDL_DestroyTexture(back_texture);
        back_texture = nullptr;
    }
    texture_locked = false;
    if (renderer) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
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

// With vsync a present waits for the blank; presenting the same picture
// again keeps it for one blank more.
static int64_t present_again() {
    present_back_texture();
    return 0;
}

void platform_flip() {
    if (!renderer || !back_texture) return;
    static const FlipOps ops = {clock_us, platform_sleep_ms, present_back_texture, present_again, nullptr};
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

// ---------------------------------------------------------------------------
// Threads

void platform_raise_thread_priority() { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL); }

void platform_sleep_ms(uint32_t ms) { SDL_Delay(ms); }
