// web_background.cpp - background work in a page without threads: the step
// runs on the page's main thread, from the sound callback (before the ring
// is read for the sound card) and after each flip. The period asked for is
// not kept: the callback comes every few milliseconds of sound and a flip
// every frame, often enough for a ring of two seconds.
#include <emscripten.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/web/web_background.h"

struct PlatformBackground {
    BackgroundStep step;
    void* user;
};

namespace {
PlatformBackground* running = nullptr;
}

PlatformBackground* platform_background_start(BackgroundStep step, void* user, uint32_t) {
    // One at a time: the intro's only background work is the mixing step.
    if (!step || running) return nullptr;
    PlatformBackground* background = static_cast<PlatformBackground*>(std::malloc(sizeof(PlatformBackground)));
    if (!background) return nullptr;
    *background = {step, user};
    running = background;
    return background;
}

// Nothing else runs on the main thread while this does: the step is not in
// progress, and it is never called again.
void platform_background_stop(PlatformBackground* background) {
    if (!background) return;
    if (running == background) running = nullptr;
    std::free(background);
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_background_run() {
    if (running) running->step(running->user);
}
