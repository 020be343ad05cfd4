// system_wave_sdl.cpp - the sound system behind xmrender --play on Linux:
// SDL's audio, started here rather than in the device, so that a missing
// driver is told in xmrender's own words.
#include <SDL.h>

#include "tools/xmrender/system_wave.h"

static bool audio_started = false;

bool system_wave_prepare(const char** why) {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            *why = SDL_GetError();
            return false;
        }
        audio_started = true;
    }
    return true;
}

void system_wave_release() {
    if (audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_started = false;
}

const char* system_wave_open_failure() { return SDL_GetError(); }

bool play_elsewhere(char**) { return false; }
