// win32_surfaces.cpp - the offscreen picture surfaces: 32-bit DirectDraw
// surfaces in system memory, made through IDirectDraw2 once the mode is set,
// and the pictures drawn into them by GDI from the program's bitmap
// resources.
//
// The intro reads a picture as tightly packed rows, so a surface whose rows
// are longer than its width is refused when it is made. Every surface alive
// is kept in a list, so its DirectDraw object can be released before the
// interface that made it (which would otherwise destroy it behind our back).
#include <cstdlib>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

struct PlatformSurface {
    IDirectDrawSurface* surface; // null once DirectDraw has gone
    int width;
    int height;
    PlatformSurface* next; // the list of surfaces alive
};

namespace {
PlatformSurface* surfaces_alive = nullptr;

void forget(PlatformSurface* surface) {
    for (PlatformSurface** link = &surfaces_alive; *link; link = &(*link)->next) {
        if (*link == surface) {
            *link = surface->next;
            return;
        }
    }
}

// Locks the whole surface, waiting until it can be.
uint32_t* lock_whole(IDirectDrawSurface* surface, int32_t* row_bytes) {
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof(desc);
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return nullptr;
    if (!desc.lpSurface) {
        surface->Unlock(nullptr);
        return nullptr;
    }
    *row_bytes = int32_t(desc.lPitch);
    return static_cast<uint32_t*>(desc.lpSurface);
}

// Zeroes the surface when its rows are packed; false when they are not (or
// it cannot be locked).
bool clear_packed(PlatformSurface* surface) {
    int32_t row_bytes = 0;
    uint32_t* pixels = lock_whole(surface->surface, &row_bytes);
    if (!pixels) return false;
    bool packed = row_bytes == surface->width * 4;
    if (packed)
        for (size_t i = 0, count = size_t(surface->width) * size_t(surface->height); i < count; i++) pixels[i] = 0;
    surface->surface->Unlock(nullptr);
    return packed;
}

// GDI leaves the top byte as it likes; the pictures promise it is 0.
bool clear_top_bytes(PlatformSurface* surface) {
    int32_t row_bytes = 0;
    uint32_t* pixels = lock_whole(surface->surface, &row_bytes);
    if (!pixels) return false;
    for (int y = 0; y < surface->height; y++) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + size_t(y) * size_t(row_bytes));
        for (int x = 0; x < surface->width; x++) row[x] &= 0x00FFFFFFu;
    }
    surface->surface->Unlock(nullptr);
    return true;
}
} // namespace

PlatformSurface* platform_surface_create(int width, int height) {
    if (!win32_ddraw2 || width <= 0 || height <= 0) return nullptr;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = DWORD(width);
    desc.dwHeight = DWORD(height);
    // No pixel format in an exclusive mode: the surface takes the mode's, 32
    // bits. The desktop's mode may have another depth.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    if (win32_on_desktop) {
        desc.dwFlags |= DDSD_PIXELFORMAT;
        desc.ddpfPixelFormat.dwSize = sizeof(desc.ddpfPixelFormat);
        desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
        desc.ddpfPixelFormat.dwRGBBitCount = 32;
        desc.ddpfPixelFormat.dwRBitMask = 0x00FF0000;
        desc.ddpfPixelFormat.dwGBitMask = 0x0000FF00;
        desc.ddpfPixelFormat.dwBBitMask = 0x000000FF;
    }
    IDirectDrawSurface* object = nullptr;
    if (win32_ddraw2->CreateSurface(&desc, &object, nullptr) != DD_OK || !object) return nullptr;
    PlatformSurface* surface = static_cast<PlatformSurface*>(std::malloc(sizeof(PlatformSurface)));
    if (!surface) {
        object->Release();
        return nullptr;
    }
    *surface = {object, width, height, nullptr};
    if (!clear_packed(surface)) {
        object->Release();
        std::free(surface);
        return nullptr;
    }
    surface->next = surfaces_alive;
    surfaces_alive = surface;
    return surface;
}

void platform_surface_free(PlatformSurface* surface) {
    if (!surface) return;
    forget(surface);
    if (surface->surface) surface->surface->Release();
    std::free(surface);
}

void win32_release_surface_objects() {
    for (PlatformSurface* surface = surfaces_alive; surface; surface = surface->next) {
        if (surface->surface) surface->surface->Release();
        surface->surface = nullptr;
    }
}

uint32_t* platform_surface_lock(PlatformSurface* surface, int32_t* row_bytes) {
    if (!surface || !surface->surface) return nullptr;
    int32_t pitch = 0;
    uint32_t* pixels = lock_whole(surface->surface, &pitch);
    if (pixels && row_bytes) *row_bytes = pitch;
    return pixels;
}

void platform_surface_unlock(PlatformSurface* surface) {
    if (surface && surface->surface) surface->surface->Unlock(nullptr);
}

bool platform_surface_load_bitmap(PlatformSurface* surface, const char* name) {
    if (!surface || !surface->surface || !name) return false;
    IDirectDrawSurface* target = surface->surface;
    // The resource decoded into a bitmap of exactly the surface's size.
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(win32_module(), name, IMAGE_BITMAP, surface->width, surface->height, LR_CREATEDIBSECTION));
    HDC memory = nullptr;
    HGDIOBJ previous = nullptr;
    HDC target_dc = nullptr;
    bool drawn = false;
    if (bitmap) memory = CreateCompatibleDC(nullptr);
    if (memory) {
        previous = SelectObject(memory, bitmap);
        if (target->GetDC(&target_dc) != DD_OK) target_dc = nullptr;
    }
    // GDI converts the 4-, 8- and 24-bit pixels to the surface's 32 bits.
    if (target_dc)
        drawn = BitBlt(target_dc, 0, 0, surface->width, surface->height, memory, 0, 0, SRCCOPY) != 0;
    if (target_dc) target->ReleaseDC(target_dc);
    if (memory) {
        if (previous) SelectObject(memory, previous);
        DeleteDC(memory);
    }
    if (bitmap) DeleteObject(bitmap);
    return drawn && clear_top_bytes(surface);
}
