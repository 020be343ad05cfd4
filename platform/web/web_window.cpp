// web_window.cpp - the browser backend's window: the page's canvas stands in
// for the window, the page's key presses arrive as the intro's key codes
// (queued by web_key_down, handled one per pump), the error box is a panel
// in the page. Also the clock (the page's own, in milliseconds).
#include <emscripten.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/web/web_imports.h"

namespace {
WindowHandler handler = nullptr;
bool window_open = false;

// Key presses not handled yet; a full queue drops the newest.
const int KEY_QUEUE_SIZE = 64;
uint32_t key_queue[KEY_QUEUE_SIZE];
int key_first = 0;
int key_count = 0;

void deliver(int kind, uint32_t key, bool minimized) {
    WindowEvent event = {kind, key, minimized};
    if (handler) handler(event);
}
} // namespace

// Called by the page for every key press (repeats too), with the key's
// virtual-key code (the page maps the browser's key names).
extern "C" EMSCRIPTEN_KEEPALIVE void web_key_down(uint32_t key) {
    if (!window_open || key_count == KEY_QUEUE_SIZE) return;
    key_queue[(key_first + key_count) % KEY_QUEUE_SIZE] = key;
    key_count++;
}

bool platform_window_create(const char* title, WindowHandler window_handler, int* failed_step) {
    if (failed_step) *failed_step = WINDOW_STEP_NONE;
    handler = window_handler;
    window_open = true;
    key_first = key_count = 0;
    web_window_show(title);
    deliver(WINDOW_SIZE, 0, false);
    return true;
}

void platform_window_destroy() {
    if (!window_open) return;
    window_open = false;
    key_count = 0;
    deliver(WINDOW_DESTROYED, 0, false);
}

void platform_pump_one() {
    if (!window_open || key_count == 0) return;
    uint32_t key = key_queue[key_first];
    key_first = (key_first + 1) % KEY_QUEUE_SIZE;
    key_count--;
    deliver(WINDOW_KEY_DOWN, key, false);
}

// The page closes with its tab; nothing is left to handle a close request.
void platform_window_post_close() {}

void platform_show_cursor(bool shown) { web_show_cursor(shown ? 1 : 0); }

void platform_error_box(const char* text, const char* caption) { web_error_box(text, caption); }

uint32_t platform_clock_ms() { return uint32_t(uint64_t(emscripten_get_now())); }
