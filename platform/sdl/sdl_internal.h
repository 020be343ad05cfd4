// sdl_internal.h - what the SDL backend's files share: the window, and the
// display's renderer, which belongs to it. Only platform/sdl includes this.
#pragma once

#include <SDL.h>

// The window; null before it is created and after it is destroyed.
extern SDL_Window* sdl_window;

// The renderer and the back buffer's texture go before the window does.
void sdl_display_drop();
// The event queue says the texture's contents (false) or the texture itself
// (true) are gone: the display reports itself lost.
void sdl_display_note_reset(bool device);
// Alt+Enter: from full screen to a window and back.
void sdl_display_toggle_window();
