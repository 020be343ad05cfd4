// posix_thread.cpp - starting and joining a thread on POSIX threads, for the
// SDL and headless backends (the headless one on Windows and under node too,
// through their threads libraries). POSIX threads report a failed start as a
// result, and the thread sanitizer knows them. The record carries the body
// to the new thread and is freed after the join.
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
