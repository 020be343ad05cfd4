// sdl_window.cpp - the window on SDL2: a borderless window the size of the
// desktop (the display makes it cover the screen; Alt+Enter hands it to the
// display to become a window of its own and back), SDL's events turned into
// the window's notifications one per pump, the cursor, the error box and the
// millisecond clock.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/embedded.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

SDL_Window* sdl_window = nullptr;

namespace {
WindowHandler handler = nullptr;
bool cursor_shown = true; // as last asked for; the video may start later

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

// Whether a Wayland compositor could be reached at all: without a runtime
// folder or a named socket the client library only complains on stderr.
bool wayland_reachable() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return std::getenv("XDG_RUNTIME_DIR") || std::getenv("WAYLAND_SOCKET") || (display && display[0] == '/');
}

// When no real display answers, SDL goes on to drivers that show nothing
// (offscreen, dummy, evdev), and the intro would run unseen. Unless the user
// names the drivers (SDL_VIDEODRIVER), only those that show a picture are
// tried, so no display is the window's failure. The list tried, for the
// message.
std::string choose_video_drivers() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked) return asked;
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || !std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy") || !std::strcmp(name, "evdev"))
            continue;
        if (!std::strcmp(name, "wayland") && !wayland_reachable()) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    if (list.empty()) list = "none";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, list.c_str());
    return list;
}

void set_window_icon() {
    const EmbeddedResource* icon = embedded_find("IDI_MAIN_ICON");
    if (!icon || !sdl_window) return;
    SDL_RWops* rw = SDL_RWFromConstMem(icon->data, int(icon->size));
    SDL_Surface* surface = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!surface) return;
    SDL_SetWindowIcon(sdl_window, surface);
    SDL_FreeSurface(surface);
}
} // namespace

bool platform_window_create(const char* title, WindowHandler window_handler, int* failed_step) {
    if (failed_step) *failed_step = WINDOW_STEP_CLASS;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        std::string drivers = choose_video_drivers();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            const char* display = std::getenv("DISPLAY");
            std::string where = display ? std::string("DISPLAY=") + display : std::string("DISPLAY not set");
            std::fprintf(stderr, "intro: no display (%s; tried %s): %s\n", where.c_str(), drivers.c_str(), SDL_GetError());
            return false;
        }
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
    sdl_window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!sdl_window) return false;
    if (failed_step) *failed_step = WINDOW_STEP_NONE;
    handler = window_handler;
    set_window_icon();
    SDL_RaiseWindow(sdl_window);
    // The first size notification arrives as the window is shown.
    deliver(WINDOW_SIZE, 0, false);
    return true;
}

void platform_window_destroy() {
    if (!sdl_window) return;
    sdl_display_drop();
    SDL_DestroyWindow(sdl_window);
    sdl_window = nullptr;
    deliver(WINDOW_DESTROYED, 0, false);
}

void platform_pump_one() {
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return;
    switch (event.type) {
    case SDL_QUIT: platform_window_destroy(); break;
    case SDL_KEYDOWN:
        // Alt+Enter is the window's own affair; the intro never sees it.
        if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
            (event.key.keysym.mod & KMOD_ALT)) {
            if (!event.key.repeat) sdl_display_toggle_window();
            break;
        }
        if (sdl_window) deliver(WINDOW_KEY_DOWN, virtual_key(event.key.keysym.sym), false);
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
    case SDL_RENDER_TARGETS_RESET: sdl_display_note_reset(false); break;
    case SDL_RENDER_DEVICE_RESET: sdl_display_note_reset(true); break;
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
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, sdl_window);
}

uint32_t platform_clock_ms() { return SDL_GetTicks(); }
