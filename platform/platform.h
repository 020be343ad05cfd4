// platform.h - the only door to the operating system.
//
// Everything the intro needs from the machine is declared here, in the intro's
// own terms: the window and its notifications, the error box, the millisecond
// clock, the 320 x 240 x 32-bit display with its lockable back buffer, the
// offscreen picture surfaces, the embedded resources, picture decoding, the
// looping wave device, and starting, joining and raising a thread.
//
// Each backend implements all of it and one is chosen when linking:
// platform/sdl (Linux), platform/win32 (Windows) and platform/web (the
// browser) for the real program, platform/headless (deterministic) for tests
// and tools. Nothing above this
// header includes an operating system's own headers.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Window and its notifications

// Virtual-key codes of the keys the intro reacts to. Other keys arrive with
// other codes (letters as their upper-case ASCII value) and are ignored.
enum {
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
};

enum {
    WINDOW_KEY_DOWN = 1,  // key: the virtual-key code; every repeat counts
    WINDOW_SIZE = 2,      // minimized: true when minimized, false when restored or shown
    WINDOW_DESTROYED = 3, // the window is gone
};

struct WindowEvent {
    int kind;
    uint32_t key;
    bool minimized;
};

// The window's notification handler (the intro's window procedure).
typedef void (*WindowHandler)(const WindowEvent& event);

// The steps of creating the window. A creation that fails says which step
// failed, so that each can have its own message.
enum {
    WINDOW_STEP_NONE = 0,
    WINDOW_STEP_CLASS,  // the windowing system, and the window kind named by the title
    WINDOW_STEP_CREATE, // the window itself
};

// Alt+Enter turns the window into a resizable one and back; the backend
// handles it itself and the intro sees no key for it.
// Creates the full-screen popup window with its title and shows it (the
// window kind is made ready on first use, with the title as its class name);
// the handler receives a WINDOW_SIZE (not minimized) before this returns.
// False when no window can be had, and *failed_step then says which step
// failed.
bool platform_window_create(const char* title, WindowHandler handler, int* failed_step);
// Destroys the window; the handler receives WINDOW_DESTROYED before this
// returns. Does nothing when there is no window.
void platform_window_destroy();
// Handles at most one waiting notification through the handler; never waits.
// A close request from the desktop destroys the window (WINDOW_DESTROYED).
void platform_pump_one();
// Queues a close request that only a later pump would handle.
void platform_window_post_close();
// Shows or hides the mouse cursor; before the window exists too (the window
// then comes with it so).
void platform_show_cursor(bool shown);

// Modal error box with a caption. The text also goes to standard error.
void platform_error_box(const char* text, const char* caption);

// ---------------------------------------------------------------------------
// Clock: milliseconds, unsigned 32-bit, wrapping.
uint32_t platform_clock_ms();

// ---------------------------------------------------------------------------
// Display: 320 x 240, 32-bit pixels (blue in the low byte, top byte ignored),
// one visible page and one back buffer.

// The steps of opening the display, in the order they run. An open that
// fails says which step failed, so that each can have its own message.
enum {
    DISPLAY_STEP_NONE = 0,
    DISPLAY_STEP_DEVICE,      // the display device
    DISPLAY_STEP_EXCLUSIVE,   // taking the screen over
    DISPLAY_STEP_MODES,       // the interface that sets modes and makes surfaces
    DISPLAY_STEP_MODE,        // the width x height x 32-bit mode
    DISPLAY_STEP_CHAIN,       // the visible page with its back buffer
    DISPLAY_STEP_BACK_BUFFER, // reaching the back buffer
    DISPLAY_STEP_ROW_BYTES,   // the back buffer's row length
};

// Takes the screen over in the width x height x 32-bit mode with its page and
// back buffer; where that mode is refused, a backend may show the picture
// scaled by a whole factor in a larger mode or on the desktop's own, behind
// the same back buffer of width x height pixels. Returns the back buffer's row length in bytes (which may be
// more than width * 4), or 0 when a step fails: *failed_step then says which,
// and what the steps before it made stays until platform_display_close.
int32_t platform_display_open(int width, int height, int* failed_step);
// Leaves the mode at once and releases everything the open made, a part of
// it too; does nothing when nothing is open. Offscreen surfaces stay the
// caller's to free (where they belong to the display, they are emptied here).
void platform_display_close();

// Locks the back buffer: its pixels and its row length in bytes (which may be
// more than 1280). False when it cannot be locked.
bool platform_back_lock(uint32_t** pixels, int32_t* row_bytes);
void platform_back_unlock();
void platform_flip();
bool platform_display_is_lost();

enum {
    RESTORE_OK = 0,
    RESTORE_FAILED = 1,
    RESTORE_WRONG_MODE = 2, // the surfaces belong to another mode: rebuild all
};
int platform_display_restore();

// Offscreen picture surfaces: width x height 32-bit pixels in system memory,
// rows packed (width * 4 bytes apart), zeroed when made, never lost. Null when
// one cannot be had, or only with rows further apart.
struct PlatformSurface;
PlatformSurface* platform_surface_create(int width, int height);
void platform_surface_free(PlatformSurface* surface); // null is fine
// Locks the whole surface, waiting until it can be: its pixels and its row
// length in bytes. Null when it cannot be locked.
uint32_t* platform_surface_lock(PlatformSurface* surface, int32_t* row_bytes);
void platform_surface_unlock(PlatformSurface* surface);
// Decodes the embedded bitmap resource of that name and draws it into the
// surface, scaled to the surface's size. The top byte of every pixel is left
// 0. False when there is no such resource, it is not a bitmap the platform can
// decode, or the surface cannot be drawn into.
bool platform_surface_load_bitmap(PlatformSurface* surface, const char* name);

// ---------------------------------------------------------------------------
// Embedded resources, by name. The bytes stay valid for the whole run.
// False when there is no resource of that name.
bool platform_resource_find(const char* name, const uint8_t** data, size_t* size);

// Decodes a bitmap resource (an uncompressed, bottom-up device-independent
// bitmap: 40-byte info header, palette, pixels; no file header) into width x
// height packed 32-bit pixels, top row first, scaled to that size. False when
// the bytes are not such a bitmap.
bool platform_decode_picture(const uint8_t* data, size_t size, uint32_t* pixels, int width,
                             int height);

// ---------------------------------------------------------------------------
// Wave device: 16-bit stereo output looping over one ring buffer.

bool platform_wave_open(uint32_t rate);
// Starts playing the ring from its first frame, over and over; the ring's
// memory is read at the moment each frame is played.
bool platform_wave_write_ring(int16_t* ring, uint32_t bytes);
// Bytes played since the write, counting on across the loops; wraps at 2^32.
uint32_t platform_wave_position();
// Stops playing; the ring is no longer read.
void platform_wave_reset();
void platform_wave_close();

// ---------------------------------------------------------------------------
// Background work: a step run again and again beside the main thread's work
// (the music's mixing step). Where there are threads it runs on a thread of
// its own at the highest priority the platform grants, about every
// period_ms; in the browser, which gives a page no threads, it runs from the
// sound callback and after each flip, on the main thread.
struct PlatformBackground;
typedef void (*BackgroundStep)(void* user);
// Null when it cannot be started.
PlatformBackground* platform_background_start(BackgroundStep step, void* user, uint32_t period_ms);
// Returns once the step has run for the last time; it never runs again.
// Null is fine.
void platform_background_stop(PlatformBackground* background);

// ---------------------------------------------------------------------------
// Threads (the backends with threads build the background work on them)

struct PlatformThread;
typedef void (*ThreadBody)(void* user);
// Starts body(user) on a new thread. Null when no thread can be started.
PlatformThread* platform_thread_start(ThreadBody body, void* user);
// Waits for the thread's body to return and forgets the thread.
void platform_thread_join(PlatformThread* thread);
// Asks for the highest priority for the calling thread; a refusal is fine.
void platform_raise_thread_priority();
void platform_sleep_ms(uint32_t ms);
