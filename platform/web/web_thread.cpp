// web_thread.cpp - threads in the browser backend: none, since a page
// without special server headers has none. The background work runs without
// them (web_background.cpp) and nothing else starts one.
#include <emscripten.h>

#include "platform/platform.h"

PlatformThread* platform_thread_start(ThreadBody, void*) { return nullptr; }
void platform_thread_join(PlatformThread*) {}
void platform_raise_thread_priority() {}

// The page's main thread must not block. Nothing in the intro sleeps on it;
// a caller that does gets the time passed on the clock.
void platform_sleep_ms(uint32_t ms) {
    double until = emscripten_get_now() + ms;
    while (emscripten_get_now() < until) {
    }
}
