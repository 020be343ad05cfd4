// headless_thread.cpp - threads for the headless backend, on POSIX threads (which
// report a failed start as a result, and which the thread sanitizer knows).
#include <pthread.h>

#include <cstdlib>

#include "platform/platform.h"

struct PlatformThread {
    pthread_t thread;
    ThreadBody body;
    void* user;
};

static void* run_body(void* argument) {
    PlatformThread* thread = static_cast<PlatformThread*>(argument);
    thread->body(thread->user);
    return nullptr;
}

PlatformThread* platform_thread_start(ThreadBody body, void* user) {
    if (!body) return nullptr;
    PlatformThread* thread = static_cast<PlatformThread*>(std::malloc(sizeof(PlatformThread)));
    if (!thread) return nullptr;
    thread->body = body;
    thread->user = user;
    if (pthread_create(&thread->thread, nullptr, run_body, thread) != 0) {
        std::free(thread);
        return nullptr;
    }
    return thread;
}

void platform_thread_join(PlatformThread* thread) {
    if (!thread) return;
    pthread_join(thread->thread, nullptr);
    std::free(thread);
}
