// memory_surface_load.cpp - fills a surface in plain memory with an embedded
// bitmap: the platform's picture decoder writes straight into its rows. Apart
// from the surfaces themselves, so that what needs no pictures (xmrender)
// links no decoder.
#include "platform/common/memory_surface.h"

bool platform_surface_load_bitmap(PlatformSurface* surface, const char* name) {
    if (!surface || !surface->pixels) return false;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!platform_resource_find(name, &data, &size)) return false;
    return platform_decode_picture(data, size, surface->pixels, surface->width, surface->height);
}
