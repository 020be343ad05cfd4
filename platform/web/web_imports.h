// web_imports.h - what the browser backend asks of the page: the functions of
// platform/web/web_library.js, imported by the WebAssembly module. Only the
// files of platform/web include this.
#pragma once

#include <cstdint>

extern "C" {
// The page: the canvas shown and the cover gone; the cursor over the canvas.
void web_window_show(const char* title);
void web_show_cursor(int shown);
// The error, in the page and on the console.
void web_error_box(const char* text, const char* caption);
// The 320 x 240 RGBA picture at pixels onto the canvas.
void web_present(const uint8_t* pixels, int width, int height);
// Waits (the module is suspended, the page runs on) for the next animation
// frame; its time in milliseconds.
double web_wait_frame();
// Waits (the module is suspended) until the page has reported something
// through web_key_down or web_page_shown.
void web_wait_event();
// A frame's drawing took that long (for the page's own figures).
void web_frame_drawn(double drawing_ms);
// Sound: 1 when the page has an audio context to play through.
int web_wave_open(uint32_t rate);
// Plays the ring of 16-bit stereo frames at ring, over and over.
int web_wave_start(const int16_t* ring, uint32_t bytes);
// Bytes played since the start, wrapping at 2^32.
uint32_t web_wave_position();
void web_wave_stop();
}
