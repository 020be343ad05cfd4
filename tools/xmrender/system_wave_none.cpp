// system_wave_none.cpp - for builds with no sound device of their own (the
// browser build run under node): --play says so and ends.
#include <cstdint>

#include "tools/xmrender/system_wave.h"

bool system_wave_prepare(const char** why) {
    *why = "this build of xmrender has no sound device";
    return false;
}

void system_wave_release() {}

const char* system_wave_open_failure() { return "no sound device"; }

bool system_device_wave_open(uint32_t) { return false; }
bool system_device_wave_write_ring(int16_t*, uint32_t) { return false; }
uint32_t system_device_wave_position() { return 0; }
void system_device_wave_reset() {}
void system_device_wave_close() {}

bool play_elsewhere(char**) { return false; }
