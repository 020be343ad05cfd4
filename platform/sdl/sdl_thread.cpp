// sdl_thread.cpp - what SDL2 gives the threads (platform/common/posix_thread.cpp
// starts them): the time-critical priority and the sleep.
#include <SDL.h>

#include "platform/platform.h"

void platform_raise_thread_priority() { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL); }

void platform_sleep_ms(uint32_t ms) { SDL_Delay(ms); }
