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

bool play_elsewhere(char**) { return false; }
