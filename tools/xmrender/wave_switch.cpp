// wave_switch.cpp - the platform's wave device as xmrender sees it: the calls
// go to the headless device or to the system's, whichever was chosen before
// the output opened. Both devices' own files are compiled for xmrender with
// their entry points renamed (headless_device_wave_*, system_device_wave_*),
// so that both are in the one program.
#include <cstdio>

#include "platform/platform.h"
#include "tools/xmrender/system_wave.h"

bool headless_device_wave_open(uint32_t rate);
bool headless_device_wave_write_ring(int16_t* ring, uint32_t bytes);
uint32_t headless_device_wave_position();
void headless_device_wave_reset();
void headless_device_wave_close();
bool system_device_wave_open(uint32_t rate);
bool system_device_wave_write_ring(int16_t* ring, uint32_t bytes);
uint32_t system_device_wave_position();
void system_device_wave_reset();
void system_device_wave_close();

static bool system_chosen = false;
static bool system_open = false; // the system's device, or its sound system, is held
static const char* failure = "";
static char failure_text[256]; // a copy: the system's own may change as it closes

void use_system_wave(bool system) { system_chosen = system; }
const char* system_wave_failure() { return failure; }

bool platform_wave_open(uint32_t rate) {
    platform_wave_close();
    if (!system_chosen) return headless_device_wave_open(rate);
    failure = "";
    if (!system_wave_prepare(&failure)) return false;
    system_open = true;
    if (system_device_wave_open(rate)) return true;
    if (!*failure) {
        snprintf(failure_text, sizeof failure_text, "%s", system_wave_open_failure());
        failure = failure_text;
    }
    platform_wave_close();
    return false;
}

bool platform_wave_write_ring(int16_t* ring, uint32_t bytes) {
    return system_open ? system_device_wave_write_ring(ring, bytes) : headless_device_wave_write_ring(ring, bytes);
}

uint32_t platform_wave_position() {
    return system_open ? system_device_wave_position() : headless_device_wave_position();
}

void platform_wave_reset() {
    if (system_open) system_device_wave_reset();
    else headless_device_wave_reset();
}

void platform_wave_close() {
    if (!system_open) {
        headless_device_wave_close();
        return;
    }
    system_device_wave_close();
    system_wave_release();
    system_open = false;
}
