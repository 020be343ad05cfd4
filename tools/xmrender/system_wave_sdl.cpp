// system_wave_sdl.cpp - the sound system behind xmrender --play on Linux: SDL,
// loaded only when a song is played. A render never touches it, so the
// renderer starts without the dynamic loader's work for SDL and the
// libraries behind it (some milliseconds, a good part of a short render).
// The SDL functions the platform's SDL wave device calls are defined here
// and call into the library once it is loaded.
#include <SDL.h>

#include <cstring>
#include <dlfcn.h>

#include "tools/xmrender/system_wave.h"

namespace {
void* library = nullptr;
bool audio_started = false;
const char* load_failure = "";

struct Entry {
    const char* name;
    void** pointer;
};

Uint32 (*was_init)(Uint32) = nullptr;
int (*init_subsystem)(Uint32) = nullptr;
void (*quit_subsystem)(Uint32) = nullptr;
const char* (*get_error)() = nullptr;
SDL_AudioDeviceID (*open_audio_device)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int) = nullptr;
void (*close_audio_device)(SDL_AudioDeviceID) = nullptr;
void (*pause_audio_device)(SDL_AudioDeviceID, int) = nullptr;
void (*lock_audio_device)(SDL_AudioDeviceID) = nullptr;
void (*unlock_audio_device)(SDL_AudioDeviceID) = nullptr;

bool load() {
    if (library) return true;
    library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        load_failure = why ? why : "libSDL2-2.0.so.0 cannot be loaded";
        return false;
    }
    const Entry entries[] = {
        {"SDL_WasInit", reinterpret_cast<void**>(&was_init)},
        {"SDL_InitSubSystem", reinterpret_cast<void**>(&init_subsystem)},
        {"SDL_QuitSubSystem", reinterpret_cast<void**>(&quit_subsystem)},
        {"SDL_GetError", reinterpret_cast<void**>(&get_error)},
        {"SDL_OpenAudioDevice", reinterpret_cast<void**>(&open_audio_device)},
        {"SDL_CloseAudioDevice", reinterpret_cast<void**>(&close_audio_device)},
        {"SDL_PauseAudioDevice", reinterpret_cast<void**>(&pause_audio_device)},
        {"SDL_LockAudioDevice", reinterpret_cast<void**>(&lock_audio_device)},
        {"SDL_UnlockAudioDevice", reinterpret_cast<void**>(&unlock_audio_device)},
    };
    for (const Entry& entry : entries) {
        *entry.pointer = dlsym(library, entry.name);
        if (!*entry.pointer) {
            load_failure = "libSDL2-2.0.so.0 lacks the audio functions";
            dlclose(library);
            library = nullptr;
            return false;
        }
    }
    return true;
}
} // namespace

bool system_wave_prepare(const char** why) {
    if (!load()) {
        *why = load_failure;
        return false;
    }
    // The sound system starts here rather than in the device, so that a
    // missing driver is told in xmrender's own words.
    if (!was_init(SDL_INIT_AUDIO)) {
        if (init_subsystem(SDL_INIT_AUDIO) != 0) {
            *why = get_error();
            return false;
        }
        audio_started = true;
    }
    return true;
}

void system_wave_release() {
    if (audio_started) quit_subsystem(SDL_INIT_AUDIO);
    audio_started = false;
}

// What the platform's SDL wave device calls.
extern "C" {
Uint32 SDL_WasInit(Uint32 flags) { return library ? was_init(flags) : 0; }
int SDL_InitSubSystem(Uint32 flags) { return load() ? init_subsystem(flags) : -1; }
void SDL_QuitSubSystem(Uint32 flags) {
    if (library) quit_subsystem(flags);
}
const char* SDL_GetError() { return library ? get_error() : load_failure; }
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes) {
    return load() ? open_audio_device(device, iscapture, desired, obtained, allowed_changes) : 0;
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID device) { close_audio_device(device); }
void SDL_PauseAudioDevice(SDL_AudioDeviceID device, int pause_on) { pause_audio_device(device, pause_on); }
void SDL_LockAudioDevice(SDL_AudioDeviceID device) { lock_audio_device(device); }
void SDL_UnlockAudioDevice(SDL_AudioDeviceID device) { unlock_audio_device(device); }
void* SDL_memset(void* destination, int value, size_t length) { return memset(destination, value, length); }
}
