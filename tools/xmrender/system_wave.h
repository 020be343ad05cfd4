// system_wave.h - xmrender's two wave devices: the headless one, which plays
// only when the renderer moves it on, for renders; and the system's own (SDL
// on Linux, wave-out on Windows) for --play. Both are the platform's wave
// device; which one the music player's output opens is chosen before it
// opens. One source file per system for the system's device.
//
// On Linux the renderer is linked statically, and plays through a second
// program, xmrender-play: the same sources linked with SDL.
#pragma once

// Chooses the system's device (true) or the headless one (false, the
// default) for the next music_output_open.
void use_system_wave(bool system);
// Why the system's device could not be opened, one line; "" when nothing
// failed.
const char* system_wave_failure();

// The system's part: gets the sound system ready before its device opens
// (false, with *why set, when there is none) and lets it go after it closed.
bool system_wave_prepare(const char** why);
void system_wave_release();
// Why the system's device did not open, once it has failed.
const char* system_wave_open_failure();

// Where another program plays (Linux's static renderer): runs it in this
// process's place with the same arguments, and returns true only after
// saying why it could not be run. False where this program plays itself.
bool play_elsewhere(char** argv);
