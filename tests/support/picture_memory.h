// picture_memory.h - puts a test's own pixels under one of the intro's
// pictures for as long as it lives, then gives the picture its surface back.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "platform/headless/headless.h"

struct PictureMemory {
    Picture& picture;
    PlatformSurface* saved;
    PictureMemory(Picture& stood_in, uint32_t* pixels) : picture(stood_in), saved(stood_in.surface) {
        picture.surface = headless_surface_over(pixels, picture.width, picture.height);
    }
    ~PictureMemory() {
        remove();
        picture.surface = saved;
    }
    // The picture has no surface at all until the end of the test.
    void remove() {
        platform_surface_free(picture.surface);
        picture.surface = nullptr;
    }
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;
};
