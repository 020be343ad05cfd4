// player_seam.cpp - the platform's side of the music player for the
// embedder, which loads and checks the song but never plays it: there is no
// wave device, no background step and no embedded resource.
#include "platform/platform.h"

bool platform_resource_find(const char*, const uint8_t**, size_t*) { return false; }
bool platform_wave_open(uint32_t) { return false; }
bool platform_wave_write_ring(int16_t*, uint32_t) { return false; }
uint32_t platform_wave_position() { return 0; }
void platform_wave_reset() {}
void platform_wave_close() {}
PlatformBackground* platform_background_start(BackgroundStep, void*, uint32_t) { return nullptr; }
void platform_background_stop(PlatformBackground*) {}
