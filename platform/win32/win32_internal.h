// win32_internal.h - what the Windows backend's files share: the window, the
// DirectDraw interface that makes every surface, and the module whose
// resources hold the pictures, the song and the icon. Only platform/win32
// includes this.
#pragma once

#include <windows.h>

#include <ddraw.h>

// The program's window; null before it is created and after it is destroyed.
extern HWND win32_window;

// Alt+Enter: the window's procedure asks for the other presentation, the
// display switches at its next rebuild. Windowed means a framed, resizable
// window on the desktop's mode; else the window fills the screen.
extern bool win32_windowed;
extern bool win32_switch_requested;
// Makes the window a borderless one on top covering the screen.
void win32_window_fill_screen();
// The window has a frame (it is the windowed one).
bool win32_window_framed();
// Makes the window framed and resizable: where it last was as such, or else
// three times the picture's size (less where the screen is smaller), centred.
void win32_window_make_windowed();

// The display shows the picture on the desktop's own mode, whose pixels may
// have another depth: the pictures' surfaces then ask for 32 bits.
extern bool win32_on_desktop;

// The mode-setting interface (IDirectDraw2); null until the display opens it
// and after it is released. Offscreen surfaces are made through it.
extern IDirectDraw2* win32_ddraw2;

// Releases the DirectDraw object behind every offscreen surface still alive.
// DirectDraw destroys a surface together with the interface that made it, so
// this runs just before that interface goes; the handles stay valid and empty.
void win32_release_surface_objects();

// The program's own module: its resources and its window class.
HMODULE win32_module();
