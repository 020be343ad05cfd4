// passes.h - the effect passes of one frame, in the order the frame draws them.
// Each runs with the back buffer locked (back_pixels, screen_pitch) and locks
// its own picture.
#pragma once

#include <cstdint>

void draw_logo_band();      // logo band below the tunnel
void draw_tunnel();         // textured tunnel with its black vanishing-point disc
void draw_text_scroller();  // the text lines and their moving shadow
void draw_frame_overlay();  // the border around the tunnel
void draw_lens_flares();    // three flare sprites along the path
void draw_closing_wipe(uint8_t radius); // the end picture inside a growing circle
void draw_fps_overlay();    // the frame rate in the top-left corner
