// tunnel.cpp - the textured tunnel, drawn by table lookup into the rectangle
// x 10..309, y 5..139, and the small black disc over its vanishing point,
// where the depth values wrap into noise.
//
// The texel index is two bytes side by side: the angle plus rotate_offset is
// the column, the depth plus move_offset the row, both wrapping modulo 256.
#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"

enum { TUNNEL_LEFT = 10, TUNNEL_TOP = 5 };

// The 9 x 9 disc about (160, 70): its rows and their spans.
struct DiscRow {
    int32_t y, x_from, x_to;
};
static const DiscRow disc_rows[] = {
    {66, 158, 162}, {67, 157, 163}, {68, 156, 164}, {69, 156, 164}, {70, 156, 164},
    {71, 156, 164}, {72, 156, 164}, {73, 157, 163}, {74, 158, 162},
};

void draw_tunnel() {
    if (!back_pixels) return;
    const uint32_t* texture = picture_lock(texture_surface);
    if (!texture) return;

    const uint8_t rotate = rotate_offset;
    const uint8_t move = move_offset;
    for (int r = 0; r < TUNNEL_ROWS; r++) {
        const uint8_t* angle = &tunnel_angle[r * TUNNEL_COLUMNS];
        const uint8_t* depth = &tunnel_depth[r * TUNNEL_COLUMNS];
        uint32_t* out = back_pixels + (TUNNEL_TOP + r) * screen_pitch + TUNNEL_LEFT;
        for (int c = 0; c < TUNNEL_COLUMNS; c++) {
            uint32_t u = uint8_t(angle[c] + rotate);
            uint32_t v = uint8_t(depth[c] + move);
            out[c] = texture[(v << 8) | u];
        }
    }

    for (const DiscRow& row : disc_rows)
        for (int32_t x = row.x_from; x <= row.x_to; x++) back_pixels[row.y * screen_pitch + x] = 0;

    picture_unlock(texture_surface);
}
