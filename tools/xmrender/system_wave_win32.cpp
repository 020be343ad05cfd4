// system_wave_win32.cpp - the sound system behind xmrender --play on Windows:
// wave-out needs nothing started before its device opens.
#include "tools/xmrender/system_wave.h"

bool system_wave_prepare(const char**) { return true; }

void system_wave_release() {}

bool play_elsewhere(char**) { return false; }
