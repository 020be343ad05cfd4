// background_thread.cpp - background work on a thread of its own, for the
// backends that have threads: the step, then a sleep of period_ms, until a
// stop is asked for; the stop waits for the step in progress and joins.
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/platform.h"

struct PlatformBackground {
    BackgroundStep step;
    void* user;
    uint32_t period_ms;
    std::atomic<bool> stop_requested;
    PlatformThread* thread;
};

static void run_steps(void* argument) {
    PlatformBackground* background = static_cast<PlatformBackground*>(argument);
    platform_raise_thread_priority();
    while (!background->stop_requested.load()) {
        background->step(background->user);
        platform_sleep_ms(background->period_ms);
    }
}

PlatformBackground* platform_background_start(BackgroundStep step, void* user, uint32_t period_ms) {
    if (!step) return nullptr;
    void* memory = std::malloc(sizeof(PlatformBackground));
    if (!memory) return nullptr;
    PlatformBackground* background = new (memory) PlatformBackground{step, user, period_ms, {false}, nullptr};
    background->thread = platform_thread_start(run_steps, background);
    if (!background->thread) {
        background->~PlatformBackground();
        std::free(memory);
        return nullptr;
    }
    return background;
}

void platform_background_stop(PlatformBackground* background) {
    if (!background) return;
    background->stop_requested.store(true);
    // The thread finishes the step it is in, sees the request and ends.
    platform_thread_join(background->thread);
    background->~PlatformBackground();
    std::free(background);
}
