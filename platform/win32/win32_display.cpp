// win32_display.cpp - the display on DirectDraw: the device, the cooperative
// level, IDirectDraw2 for the mode and the surfaces, the flip chain of one
// visible page and one back buffer, lost and restored surfaces; and the ways
// the 320 x 240 picture reaches a screen that lacks that mode.
//
// Full screen, the exclusive 320 x 240 x 32 mode comes first, the picture
// drawn straight into the chain's back buffer. Where the driver refuses it
// (current drivers, virtual machines and remote sessions list nothing that
// small), the exclusive 640 x 480 x 32 mode shows each pixel as 2 x 2; where
// that is refused too, the desktop's own mode stays and the picture is shown
// in the window scaled by the largest whole factor that fits, centred, black
// around, each pixel a square block. In a window (Alt+Enter) it is always the
// latter. In those three the passes draw into a 320 x 240 buffer in memory,
// which the flip enlarges. Alt+Enter asks for a rebuild in the other
// presentation: the display reports itself lost in the wrong mode, and the
// caller's rebuild makes everything anew, the pictures too.
//
// Each step of the open is one DirectDraw call, so each can fail with its own
// message above the seam; a refused mode is the one failure that leads to
// the next presentation instead. The close tolerates objects that do not
// exist.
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

#include <cstdlib>
#include <cstring>

#include <mmsystem.h>

IDirectDraw2* win32_ddraw2 = nullptr;
bool win32_on_desktop = false;

namespace {
enum {
    PRESENT_NONE = 0,
    PRESENT_EXCLUSIVE,   // the 320 x 240 mode, drawn straight into the chain
    PRESENT_DOUBLED,     // the 640 x 480 mode, each pixel 2 x 2
    PRESENT_DESKTOP,     // the desktop's mode, scaled into the window
};
enum { PICTURE_WIDTH = 320, PICTURE_HEIGHT = 240 };

IDirectDraw* ddraw = nullptr;
IDirectDrawSurface* primary_surface = nullptr;
IDirectDrawSurface* back_buffer = nullptr; // goes with primary_surface's chain
int presentation = PRESENT_NONE;
uint32_t* memory_back = nullptr; // the passes' buffer where the chain is not theirs

// The desktop presentation's enlarged picture: a DIB section drawn into the
// window's client area at (left, top), factor times the picture's size.
HDC scaled_dc = nullptr;
HBITMAP scaled_bitmap = nullptr;
HGDIOBJ scaled_previous = nullptr;
uint32_t* scaled_pixels = nullptr;
int scaled_factor = 0;
int scaled_left = 0;
int scaled_top = 0;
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

static bool set_normal() {
    if (!ddraw) return false;
    return ddraw->SetCooperativeLevel(win32_window, DDSCL_NORMAL) == DD_OK;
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
    if (win32_ddraw2 && (presentation == PRESENT_EXCLUSIVE || presentation == PRESENT_DOUBLED))
        win32_ddraw2->RestoreDisplayMode();
}

static void release_scaled() {
    if (scaled_dc) {
        if (scaled_previous) SelectObject(scaled_dc, scaled_previous);
        DeleteDC(scaled_dc);
    }
    if (scaled_bitmap) DeleteObject(scaled_bitmap);
    scaled_dc = nullptr;
    scaled_bitmap = nullptr;
    scaled_previous = nullptr;
    scaled_pixels = nullptr;
    scaled_factor = 0;
}

// A 32-bit top-down DIB section of factor times the picture's size.
static bool make_scaled(int factor) {
    if (scaled_factor == factor && scaled_pixels) return true;
    release_scaled();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = PICTURE_WIDTH * factor;
    info.bmiHeader.biHeight = -PICTURE_HEIGHT * factor;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    scaled_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (scaled_bitmap) scaled_dc = CreateCompatibleDC(nullptr);
    if (scaled_dc) scaled_previous = SelectObject(scaled_dc, scaled_bitmap);
    if (!scaled_dc || !bits) {
        release_scaled();
        return false;
    }
    scaled_pixels = static_cast<uint32_t*>(bits);
    scaled_factor = factor;
    return true;
}

static void release_memory_back() {
    std::free(memory_back);
    memory_back = nullptr;
}

static bool make_memory_back() {
    if (memory_back) return true;
    memory_back = static_cast<uint32_t*>(std::calloc(size_t(PICTURE_WIDTH) * PICTURE_HEIGHT, sizeof(uint32_t)));
    return memory_back != nullptr;
}

// Each pixel of the memory buffer as a factor x factor block, rows
// row_bytes apart in the target.
static void enlarge(uint32_t* target, int32_t row_bytes, int factor) {
    for (int y = 0; y < PICTURE_HEIGHT; y++) {
        const uint32_t* source = memory_back + size_t(y) * PICTURE_WIDTH;
        uint32_t* first = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) +
                                                      size_t(y) * size_t(factor) * size_t(row_bytes));
        uint32_t* out = first;
        for (int x = 0; x < PICTURE_WIDTH; x++)
            for (int k = 0; k < factor; k++) *out++ = source[x];
        for (int k = 1; k < factor; k++)
            std::memcpy(reinterpret_cast<uint8_t*>(first) + size_t(k) * size_t(row_bytes), first,
                        size_t(PICTURE_WIDTH) * size_t(factor) * sizeof(uint32_t));
    }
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
    release_scaled();
    release_memory_back();
    presentation = PRESENT_NONE;
    win32_on_desktop = false;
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

// Back from a mode that was set before a later step was refused.
static void restore_desktop_mode_now() {
    if (win32_ddraw2) win32_ddraw2->RestoreDisplayMode();
}

// The 640 x 480 mode with its chain, the passes drawing into memory.
static bool open_doubled() {
    if (!set_mode(PICTURE_WIDTH * 2, PICTURE_HEIGHT * 2, 32) || !create_chain() || !get_back_buffer() ||
        !make_memory_back()) {
        release_chain();
        return false;
    }
    presentation = PRESENT_DOUBLED;
    return true;
}

// The desktop's mode: no chain, the window shows the enlarged memory buffer.
// The pictures' surfaces are asked for in 32 bits, whatever the desktop has.
static bool open_desktop() {
    release_chain();
    restore_desktop_mode_now();
    if (!set_normal() || !open_modes() || !make_memory_back()) return false;
    if (!win32_windowed) win32_window_fill_screen();
    flip_loop.refresh_hz = 0; // GDI waits for no blank: paced by the clock
    flip_loop.pacing = FlipPacing();
    if (!fine_timer) fine_timer = timeBeginPeriod(1) == TIMERR_NOERROR;
    presentation = PRESENT_DESKTOP;
    win32_on_desktop = true;
    return true;
}

// Each step is one DirectDraw call; the number of the first that fails. A
// refused exclusive mode leads to the next presentation; the step is
// reported only when none of them can be had.
static int open_steps(int width, int height, int32_t* row_bytes) {
    if (!create_device()) return DISPLAY_STEP_DEVICE;
    if (win32_windowed) {
        win32_window_make_windowed();
        if (!open_desktop()) return DISPLAY_STEP_MODE;
        *row_bytes = PICTURE_WIDTH * 4;
        return DISPLAY_STEP_NONE;
    }
    // Back from a window: the popup covers the screen again first.
    if (win32_window_framed()) win32_window_fill_screen();
    if (!set_exclusive()) return DISPLAY_STEP_EXCLUSIVE;
    if (!open_modes()) return DISPLAY_STEP_MODES;
    if (set_mode(width, height, 32)) {
        presentation = PRESENT_EXCLUSIVE;
        if (!create_chain()) return DISPLAY_STEP_CHAIN;
        if (!get_back_buffer()) return DISPLAY_STEP_BACK_BUFFER;
        if (!back_row_bytes(row_bytes)) return DISPLAY_STEP_ROW_BYTES;
        return DISPLAY_STEP_NONE;
    }
    if (width != PICTURE_WIDTH || height != PICTURE_HEIGHT) return DISPLAY_STEP_MODE;
    if (!open_doubled() && !open_desktop()) return DISPLAY_STEP_MODE;
    *row_bytes = PICTURE_WIDTH * 4;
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
    if (!pixels || !row_bytes) return false;
    if (presentation == PRESENT_DOUBLED || presentation == PRESENT_DESKTOP) {
        if (!memory_back) return false;
        *pixels = memory_back;
        *row_bytes = PICTURE_WIDTH * 4;
        return true;
    }
    if (!back_buffer) return false;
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
    // The memory buffer needs no unlocking.
    if (presentation == PRESENT_DOUBLED || presentation == PRESENT_DESKTOP) return;
    if (back_buffer) back_buffer->Unlock(nullptr);
}

// The memory buffer doubled into the chain's back buffer; a lost chain
// shows nothing new until it is restored.
static void double_into_chain() {
    if (!back_buffer || !memory_back) return;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof(desc);
    if (back_buffer->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
    if (desc.lpSurface && desc.dwWidth >= PICTURE_WIDTH * 2 && desc.dwHeight >= PICTURE_HEIGHT * 2)
        enlarge(static_cast<uint32_t*>(desc.lpSurface), int32_t(desc.lPitch), 2);
    back_buffer->Unlock(nullptr);
}

// The largest whole factor that fits the client area (at least 1), the
// picture centred in it.
static void scale_for_window() {
    RECT client = {};
    if (!win32_window || !GetClientRect(win32_window, &client)) return;
    int width = int(client.right - client.left);
    int height = int(client.bottom - client.top);
    int factor = width / PICTURE_WIDTH < height / PICTURE_HEIGHT ? width / PICTURE_WIDTH : height / PICTURE_HEIGHT;
    if (factor < 1) factor = 1;
    if (!make_scaled(factor)) return;
    scaled_left = (width - PICTURE_WIDTH * factor) / 2;
    scaled_top = (height - PICTURE_HEIGHT * factor) / 2;
    enlarge(scaled_pixels, PICTURE_WIDTH * factor * 4, factor);
}

// The enlarged picture into the window, black around it.
static void present_desktop() {
    if (!win32_window || !scaled_dc) return;
    HDC window_dc = GetDC(win32_window);
    if (!window_dc) return;
    RECT client = {};
    GetClientRect(win32_window, &client);
    const int width = PICTURE_WIDTH * scaled_factor;
    const int height = PICTURE_HEIGHT * scaled_factor;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT around[4] = {
        {0, 0, client.right, scaled_top},
        {0, scaled_top + height, client.right, client.bottom},
        {0, scaled_top, scaled_left, scaled_top + height},
        {scaled_left + width, scaled_top, client.right, scaled_top + height},
    };
    for (const RECT& rect : around)
        if (rect.right > rect.left && rect.bottom > rect.top) FillRect(window_dc, &rect, black);
    BitBlt(window_dc, scaled_left, scaled_top, width, height, scaled_dc, 0, 0, SRCCOPY);
    GdiFlush();
    ReleaseDC(win32_window, window_dc);
}

static void flip_page() { primary_surface->Flip(nullptr, DDFLIP_WAIT); }

// The flip returns once it is queued; it lands on the next blank.
static void wait_blank() {
    if (win32_ddraw2) win32_ddraw2->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}

void platform_flip() {
    if (presentation == PRESENT_DESKTOP) {
        scale_for_window();
        static const FlipOps desktop_ops = {clock_us, platform_sleep_ms, present_desktop, present_desktop, nullptr};
        flip_loop_run(&flip_loop, desktop_ops);
        return;
    }
    if (!primary_surface) return;
    if (presentation == PRESENT_DOUBLED) double_into_chain();
    static const FlipOps ops = {clock_us, platform_sleep_ms, flip_page, wait_blank, wait_blank};
    flip_loop_run(&flip_loop, ops);
}

// Alt+Enter asks for the other presentation: until the rebuild the display
// counts as lost in the wrong mode.
bool platform_display_is_lost() {
    if (presentation == PRESENT_NONE) return false;
    if (win32_switch_requested) return true;
    return primary_surface && primary_surface->IsLost() == DDERR_SURFACELOST;
}

int platform_display_restore() {
    if (presentation != PRESENT_NONE && win32_switch_requested) {
        win32_switch_requested = false;
        win32_windowed = !win32_windowed;
        return RESTORE_WRONG_MODE;
    }
    if (presentation == PRESENT_DESKTOP) return RESTORE_OK;
    if (!primary_surface) return RESTORE_FAILED;
    // Restoring the visible page restores its back buffer with it.
    HRESULT result = primary_surface->Restore();
    if (result == DDERR_WRONGMODE) return RESTORE_WRONG_MODE;
    return SUCCEEDED(result) ? RESTORE_OK : RESTORE_FAILED;
}
