// sdl_wave.cpp - the wave device on SDL audio: 16-bit stereo at the requested
// rate, looping over one ring that the caller keeps writing behind the play
// position.
//
// SDL's audio thread asks for sound in small pieces; the callback copies them
// from the ring at that moment, going round and round, and adds what it copied
// to a 32-bit byte count that wraps. Until a ring is given (and after a
// reset) it plays silence. Works with any SDL audio driver, the dummy and disk
// drivers included.
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {
SDL_AudioDeviceID device = 0;
bool audio_started_here = false; // this module initialised SDL's audio

// Written under the device lock, read by the callback.
int16_t* ring = nullptr;
uint32_t ring_bytes = 0;
uint32_t read_offset = 0; // where in the ring the next copy starts

// Bytes handed to the device since the ring was written; read by any thread.
std::atomic<uint32_t> played_bytes{0};

void SDLCALL fill_from_ring(void*, Uint8* stream, int length) {
    uint32_t wanted = length > 0 ? uint32_t(length) : 0;
    if (!ring || ring_bytes == 0) {
        std::memset(stream, 0, wanted);
        return;
    }
    const Uint8* source = reinterpret_cast<const Uint8*>(ring);
    uint32_t done = 0;
    while (done < wanted) {
        uint32_t piece = ring_bytes - read_offset;
        if (piece > wanted - done) piece = wanted - done;
        std::memcpy(stream + done, source + read_offset, piece);
        done += piece;
        read_offset += piece;
        if (read_offset >= ring_bytes) read_offset = 0;
    }
    played_bytes.fetch_add(wanted); // unsigned: wraps at 2^32
}

// ALSA prints its own errors on stderr (eight lines when there is no sound
// card), where SDL's message says it all. Its error handler is set on the
// library SDL uses or will load (the same libasound.so.2 of the process),
// which stays loaded so the handler holds; without ALSA there is nothing to
// quieten.
extern "C" void quiet_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void quieten_alsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(quiet_alsa_error);
}

void forget_ring() {
    ring = nullptr;
    ring_bytes = 0;
    read_offset = 0;
    played_bytes.store(0);
}
} // namespace

bool platform_wave_open(uint32_t rate) {
    platform_wave_close();
    if (rate == 0 || rate > 384000) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        quieten_alsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "intro: no sound: %s\n", SDL_GetError());
            return false;
        }
        audio_started_here = true;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = int(rate);
    want.format = AUDIO_S16SYS; // the ring holds native 16-bit values
    want.channels = 2;
    want.samples = 1024;
    want.callback = fill_from_ring;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // ring is always played as 16-bit stereo at the requested rate.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::fprintf(stderr, "intro: no sound: %s\n", SDL_GetError());
        if (audio_started_here) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            audio_started_here = false;
        }
        return false;
    }
    forget_ring();
    SDL_PauseAudioDevice(device, 0); // silence until a ring is written
    return true;
}

bool platform_wave_write_ring(int16_t* samples, uint32_t bytes) {
    if (device == 0 || !samples || bytes < 4) return false;
    SDL_LockAudioDevice(device);
    ring = samples;
    ring_bytes = bytes & ~3u; // whole frames only
    read_offset = 0;
    played_bytes.store(0);
    SDL_UnlockAudioDevice(device);
    return true;
}

uint32_t platform_wave_position() { return played_bytes.load(); }

void platform_wave_reset() {
    if (device == 0) return;
    SDL_LockAudioDevice(device);
    forget_ring();
    SDL_UnlockAudioDevice(device);
}

void platform_wave_close() {
    if (device != 0) {
        // Closing waits for the callback to finish, so the ring is not read
        // after this returns.
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    forget_ring();
    if (audio_started_here) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_started_here = false;
    }
}
