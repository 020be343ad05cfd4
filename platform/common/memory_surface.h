// memory_surface.h - offscreen picture surfaces in plain memory, for the
// backends whose pictures need no device (SDL, the browser and headless):
// tightly packed rows, locked by handing out the memory itself.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct PlatformSurface {
    uint32_t* pixels;
    int width;
    int height;
    bool borrowed; // the memory is the caller's and is not freed with the surface
};

// A zeroed surface of its own memory, or null.
PlatformSurface* memory_surface_create(int width, int height);
// A surface over the caller's memory, which must outlive it; or null.
PlatformSurface* memory_surface_over(uint32_t* pixels, int width, int height);
