// win32_thread.cpp - threads and time on Win32: CreateThread with a trampoline
// into the body (the record and trampoline of platform/common/posix_thread.cpp,
// on the system's own threads), joining by waiting on the handle, the
// time-critical priority, Sleep and the multimedia millisecond clock.
#include <cstdlib>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

struct PlatformThread {
    HANDLE handle;
    ThreadBody body;
    void* user;
};

static DWORD WINAPI run_body(void* argument) {
    PlatformThread* thread = static_cast<PlatformThread*>(argument);
    thread->body(thread->user);
    return 0;
}

PlatformThread* platform_thread_start(ThreadBody body, void* user) {
    if (!body) return nullptr;
    PlatformThread* thread = static_cast<PlatformThread*>(std::malloc(sizeof(PlatformThread)));
    if (!thread) return nullptr;
    thread->body = body;
    thread->user = user;
    // The record outlives the thread: it is freed only after the join.
    thread->handle = CreateThread(nullptr, 0, run_body, thread, 0, nullptr);
    if (!thread->handle) {
        std::free(thread);
        return nullptr;
    }
    return thread;
}

void platform_thread_join(PlatformThread* thread) {
    if (!thread) return;
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
    std::free(thread);
}

void platform_raise_thread_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL); }

void platform_sleep_ms(uint32_t ms) { Sleep(ms); }

uint32_t platform_clock_ms() { return timeGetTime(); }
