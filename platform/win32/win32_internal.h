// win32_internal.h - what the Windows backend's files share: the window, the
// DirectDraw interface that makes every surface, and the module whose
// resources hold the pictures, the song and the icon. Only platform/win32
// includes this.
#pragma once

#include <windows.h>

#include <ddraw.h>

// The full-screen window; null before it is created and after it is destroyed.
extern HWND win32_window;

// The mode-setting interface (IDirectDraw2); null until the display opens it
// and after it is released. Offscreen surfaces are made through it.
extern IDirectDraw2* win32_ddraw2;

// Releases the DirectDraw object behind every offscreen surface still alive.
// DirectDraw destroys a surface together with the interface that made it, so
// this runs just before that interface goes; the handles stay valid and empty.
void win32_release_surface_objects();

// The program's own module: its resources and its window class.
HMODULE win32_module();
