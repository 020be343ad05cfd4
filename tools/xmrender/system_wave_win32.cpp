// system_wave_win32.cpp - the sound system behind xmrender --play on Windows:
// wave-out needs nothing started before its device opens.
#include "tools/xmrender/system_wave.h"

bool system_wave_prepare(const char**) { return true; }

void system_wave_release() {}

const char* system_wave_open_failure() { return "no wave-out device can be opened for 16-bit stereo at that rate"; }

bool play_elsewhere(char**) { return false; }
