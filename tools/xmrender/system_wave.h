// system_wave.h - what xmrender --play needs of the system beside the
// platform's wave device, which it plays through as the intro does (SDL on
// Linux, wave-out on Windows): the sound system got ready before the device
// opens, so that a missing one is told in xmrender's own words. One source
// file per system; renders open no device at all.
//
// On Linux the renderer is linked statically, and plays through a second
// program, xmrender-play: the same sources linked with SDL.
#pragma once

// Gets the sound system ready before the device opens (false, with *why
// set, when there is none) and lets it go after the device closed.
bool system_wave_prepare(const char** why);
void system_wave_release();
// Why the device did not open, once it has failed.
const char* system_wave_open_failure();

// Where another program plays (Linux's static renderer): runs it in this
// process's place with the same arguments, and returns true only after
// saying why it could not be run. False where this program plays itself.
bool play_elsewhere(char** argv);
