// web_window.cpp - the browser backend's window: the page's canvas stands in
// for the window. What the page reports arrives through one queue, handled
// one notification per pump: the key presses as the intro's key codes (from
// the keyboard and from the touch controls alike, web_key_down), and the page
// hidden or shown again as the window minimized or restored (web_page_shown).
// The error box is a panel in the page. Also the clock (the page's own, in
// milliseconds).
#include <emscripten.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/web/web_imports.h"

namespace {
WindowHandler handler = nullptr;
bool window_open = false;
bool page_hidden = false;    // as the page last reported it
bool handled_hidden = false; // as the intro last heard it

// Notifications not handled yet; a full queue drops the newest.
const int QUEUE_SIZE = 64;
WindowEvent queue[QUEUE_SIZE];
int queue_first = 0;
int queue_count = 0;

void deliver(int kind, uint32_t key, bool minimized) {
    WindowEvent event = {kind, key, minimized};
    if (kind == WINDOW_SIZE) handled_hidden = minimized;
    if (handler) handler(event);
}

void enqueue(int kind, uint32_t key, bool minimized) {
    if (!window_open || queue_count == QUEUE_SIZE) return;
    queue[(queue_first + queue_count) % QUEUE_SIZE] = WindowEvent{kind, key, minimized};
    queue_count++;
}
} // namespace

// Called by the page for every key press (repeats too) and every touch
// action, with the key's virtual-key code (the page maps the browser's key
// names and the gestures).
extern "C" EMSCRIPTEN_KEEPALIVE void web_key_down(uint32_t key) { enqueue(WINDOW_KEY_DOWN, key, false); }

// Called by the page when it is hidden (another tab, the screen locked) and
// shown again: to the intro, its window minimized and restored.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_shown(int shown) {
    page_hidden = shown == 0;
    enqueue(WINDOW_SIZE, 0, page_hidden);
}

bool platform_window_create(const char* title, WindowHandler window_handler, int* failed_step) {
    if (failed_step) *failed_step = WINDOW_STEP_NONE;
    handler = window_handler;
    window_open = true;
    queue_first = queue_count = 0;
    web_window_show(title);
    deliver(WINDOW_SIZE, 0, page_hidden);
    return true;
}

void platform_window_destroy() {
    if (!window_open) return;
    window_open = false;
    queue_count = 0;
    deliver(WINDOW_DESTROYED, 0, false);
}

// While the intro draws nothing (the page hidden), its loop would only pump:
// with nothing waiting, the module is suspended until the page reports
// something, so that the page, its sound and the browser run on.
void platform_pump_one() {
    if (!window_open) return;
    if (queue_count == 0 && handled_hidden) web_wait_event();
    if (queue_count == 0) return;
    WindowEvent event = queue[queue_first];
    queue_first = (queue_first + 1) % QUEUE_SIZE;
    queue_count--;
    deliver(event.kind, event.key, event.minimized);
}

// The page closes with its tab; nothing is left to handle a close request.
void platform_window_post_close() {}

void platform_show_cursor(bool shown) { web_show_cursor(shown ? 1 : 0); }

void platform_error_box(const char* text, const char* caption) { web_error_box(text, caption); }

uint32_t platform_clock_ms() { return uint32_t(uint64_t(emscripten_get_now())); }
