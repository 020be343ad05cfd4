// memory_surface.cpp - offscreen picture surfaces in plain memory (the SDL,
// browser and headless backends): locking hands out the packed rows.
#include "platform/common/memory_surface.h"

#include <cstdlib>

// Wraps pixel memory in a small record that remembers who owns it: a created surface takes zeroed
// memory of its own, one made over given pixels only borrows them. Locking returns the pixel
// pointer itself, so it copies nothing and unlocking has nothing to write back.
PlatformSurface* memory_surface_create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    uint32_t* pixels = static_cast<uint32_t*>(std::calloc(size_t(width) * size_t(height), sizeof(uint32_t)));
    if (!pixels) return nullptr;
    PlatformSurface* surface = memory_surface_over(pixels, width, height);
    if (!surface) {
        std::free(pixels);
        return nullptr;
    }
    // memory_surface_over marks the pixels as borrowed; clearing the mark makes
    // platform_surface_free release them, which would otherwise leak.
    surface->borrowed = false;
    return surface;
}

PlatformSurface* memory_surface_over(uint32_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    PlatformSurface* surface = static_cast<PlatformSurface*>(std::malloc(sizeof(PlatformSurface)));
    if (!surface) return nullptr;
    *surface = {pixels, width, height, true};
    return surface;
}

void platform_surface_free(PlatformSurface* surface) {
    if (!surface) return;
    if (!surface->borrowed) std::free(surface->pixels);
    std::free(surface);
}

uint32_t* platform_surface_lock(PlatformSurface* surface, int32_t* row_bytes) {
    if (!surface || !surface->pixels) return nullptr;
    if (row_bytes) *row_bytes = surface->width * 4;
    return surface->pixels;
}

void platform_surface_unlock(PlatformSurface*) {}
