// win32_display.cpp - the exclusive 320 x 240 x 32 mode on DirectDraw: the
// device, the cooperative level, IDirectDraw2 for the mode and the surfaces,
// the flip chain of one visible page and one back buffer, lost and restored
// surfaces.
//
// Each step of the open is one DirectDraw call, so each can fail with its own
// message above the seam. The close tolerates objects that do not exist.
//
// The mode is asked for at 60 Hz, the rate the intro was made for. Where the
// driver gives another rate, the flips are paced to 60 a second
// (platform/common/flip_loop.h): at a multiple of 60 Hz by waiting for the
// blanks, else by the clock, which also paces flips that wait for no blank at
// all (Wine's DirectDraw).
#include "platform/common/clock.h"
#include "platform/common/flip_loop.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

#include <mmsystem.h>

IDirectDraw2* win32_ddraw2 = nullptr;

namespace {
IDirectDraw* ddraw = nullptr;
IDirectDrawSurface* primary_surface = nullptr;
IDirectDrawSurface* back_buffer = nullptr; // goes with primary_surface's chain
FlipLoop flip_loop; // paced for the mode's refresh rate, 0 when unknown or flips wait for no blank
bool fine_timer = false; // the system timer is set to 1 ms for the waits

// The refresh rate of the mode just set, 0 when the driver does not say.
uint32_t mode_refresh() {
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof(desc);
    if (win32_ddraw2->GetDisplayMode(&desc) == DD_OK && (desc.dwFlags & DDSD_REFRESHRATE) && desc.dwRefreshRate)
        return uint32_t(desc.dwRefreshRate);
    DWORD frequency = 0;
    if (win32_ddraw2->GetMonitorFrequency(&frequency) == DD_OK) return uint32_t(frequency);
    return 0;
}
} // namespace

static bool create_device() {
    if (ddraw) return true;
    return DirectDrawCreate(nullptr, &ddraw, nullptr) == DD_OK && ddraw;
}

static bool set_exclusive() {
    if (!ddraw) return false;
    return ddraw->SetCooperativeLevel(win32_window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT) == DD_OK;
}

static bool open_modes() {
    if (!ddraw) return false;
    if (win32_ddraw2) return true;
    void* modes = nullptr;
    if (ddraw->QueryInterface(IID_IDirectDraw2, &modes) != S_OK || !modes) return false;
    win32_ddraw2 = static_cast<IDirectDraw2*>(modes);
    return true;
}

static bool set_mode(int width, int height, int bits) {
    if (!win32_ddraw2 || width <= 0 || height <= 0 || bits <= 0) return false;
    // 60 Hz first; a driver that refuses it gets the mode at its own rate.
    if (win32_ddraw2->SetDisplayMode(DWORD(width), DWORD(height), DWORD(bits), PACED_RATE, 0) != DD_OK &&
        win32_ddraw2->SetDisplayMode(DWORD(width), DWORD(height), DWORD(bits), 0, 0) != DD_OK)
        return false;
    flip_loop.refresh_hz = mode_refresh();
    flip_loop.pacing = FlipPacing();
    // Sleeps to the millisecond for the waits on the clock.
    if (!fine_timer) fine_timer = timeBeginPeriod(1) == TIMERR_NOERROR;
    return true;
}

static bool create_chain() {
    if (!win32_ddraw2) return false;
    if (primary_surface) return true;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* surface = nullptr;
    if (win32_ddraw2->CreateSurface(&desc, &surface, nullptr) != DD_OK || !surface) return false;
    primary_surface = surface;
    return true;
}

static bool get_back_buffer() {
    if (!primary_surface) return false;
    DDSCAPS caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface* surface = nullptr;
    if (primary_surface->GetAttachedSurface(&caps, &surface) != DD_OK || !surface) return false;
    back_buffer = surface;
    return true;
}

static bool back_row_bytes(int32_t* row_bytes) {
    if (!back_buffer || !row_bytes) return false;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof(desc);
    if (back_buffer->GetSurfaceDesc(&desc) != DD_OK) return false;
    *row_bytes = int32_t(desc.lPitch);
    return true;
}

static void restore_desktop() {
    if (win32_ddraw2) win32_ddraw2->RestoreDisplayMode();
}

static void release_device() {
    if (ddraw) {
        ddraw->Release();
        ddraw = nullptr;
    }
}

static void release_chain() {
    // The back buffer was made with the chain and is destroyed with it.
    back_buffer = nullptr;
    if (primary_surface) {
        primary_surface->Release();
        primary_surface = nullptr;
    }
}

static void release_modes() {
    if (!win32_ddraw2) return;
    // Whatever was made through the interface goes before it: DirectDraw
    // would destroy it anyway, and a later release would reach freed memory.
    release_chain();
    win32_release_surface_objects();
    win32_ddraw2->Release(); // the last reference: this also ends the exclusive mode
    win32_ddraw2 = nullptr;
    if (fine_timer) timeEndPeriod(1);
    fine_timer = false;
}

// Each step is one DirectDraw call; the number of the first that fails.
static int open_steps(int width, int height, int32_t* row_bytes) {
    if (!create_device()) return DISPLAY_STEP_DEVICE;
    if (!set_exclusive()) return DISPLAY_STEP_EXCLUSIVE;
    if (!open_modes()) return DISPLAY_STEP_MODES;
    if (!set_mode(width, height, 32)) return DISPLAY_STEP_MODE;
    if (!create_chain()) return DISPLAY_STEP_CHAIN;
    if (!get_back_buffer()) return DISPLAY_STEP_BACK_BUFFER;
    if (!back_row_bytes(row_bytes)) return DISPLAY_STEP_ROW_BYTES;
    return DISPLAY_STEP_NONE;
}

int32_t platform_display_open(int width, int height, int* failed_step) {
    int32_t row_bytes = 0;
    int failed = open_steps(width, height, &row_bytes);
    if (failed_step) *failed_step = failed;
    return failed == DISPLAY_STEP_NONE ? row_bytes : 0;
}

// The desktop's mode comes back first, then everything goes in the order it
// always went: the device, the flip chain, the pictures' surfaces and the
// interface that made them.
void platform_display_close() {
    restore_desktop();
    release_device();
    release_chain();
    release_modes();
}

bool platform_back_lock(uint32_t** pixels, int32_t* row_bytes) {
    if (!back_buffer || !pixels || !row_bytes) return false;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof(desc);
    if (back_buffer->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
    if (!desc.lpSurface) {
        back_buffer->Unlock(nullptr);
        return false;
    }
    *pixels = static_cast<uint32_t*>(desc.lpSurface);
    *row_bytes = int32_t(desc.lPitch);
    return true;
}

void platform_back_unlock() {
    if (back_buffer) back_buffer->Unlock(nullptr);
}

static void flip_page() { primary_surface->Flip(nullptr, DDFLIP_WAIT); }

// The flip returns once it is queued; it lands on the next blank.
static void wait_blank() {
    if (win32_ddraw2) win32_ddraw2->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}

void platform_flip() {
    if (!primary_surface) return;
    static const FlipOps ops = {clock_us, platform_sleep_ms, flip_page, wait_blank, wait_blank};
    flip_loop_run(&flip_loop, ops);
}

bool platform_display_is_lost() { return primary_surface && primary_surface->IsLost() == DDERR_SURFACELOST; }

int platform_display_restore() {
    if (!primary_surface) return RESTORE_FAILED;
    // Restoring the visible page restores its back buffer with it.
    HRESULT result = primary_surface->Restore();
    if (result == DDERR_WRONGMODE) return RESTORE_WRONG_MODE;
    return SUCCEEDED(result) ? RESTORE_OK : RESTORE_FAILED;
}
