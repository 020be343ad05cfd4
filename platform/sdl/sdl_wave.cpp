// sdl_wave.cpp - the wave device on SDL audio (comes with the audio output).
#include "platform/platform.h"

bool platform_wave_open(uint32_t) { return false; }
bool platform_wave_write_ring(int16_t*, uint32_t) { return false; }
uint32_t platform_wave_position() { return 0; }
void platform_wave_reset() {}
void platform_wave_unprepare() {}
void platform_wave_close() {}
