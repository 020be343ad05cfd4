// web_wave.cpp - the browser backend's wave device: the page plays the ring
// through Web Audio (platform/web/web_library.js), reading it a little ahead
// of the sound card, and counts the frames played. The bytes played are that
// count times four, as the native devices report them.
#include "platform/platform.h"
#include "platform/web/web_imports.h"

namespace {
bool open = false;
bool started = false;
} // namespace

bool platform_wave_open(uint32_t rate) {
    if (open) return false;
    open = web_wave_open(rate) != 0;
    return open;
}

bool platform_wave_write_ring(int16_t* ring, uint32_t bytes) {
    if (!open || !ring || bytes == 0 || bytes % 4 != 0) return false;
    started = web_wave_start(ring, bytes) != 0;
    return started;
}

uint32_t platform_wave_position() { return started ? web_wave_position() : 0; }

void platform_wave_reset() {
    if (started) web_wave_stop();
    started = false;
}

void platform_wave_close() {
    platform_wave_reset();
    open = false;
}
