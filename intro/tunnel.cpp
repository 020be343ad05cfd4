// tunnel.cpp - the textured tunnel, drawn by table lookup into the rectangle
// x 10..309, y 5..139, and the small black disc over its vanishing point,
// where the depth values wrap into noise.
//
// The texel index is two bytes side by side: the angle plus rotate_offset is
// the column, the depth plus move_offset the row, both wrapping modulo 256.
// The table holds angle and depth as those two bytes already, so eight
// indices move on with one bytewise add (each byte wraps on its own, with no
// carry into its neighbour), and what is left per pixel is the texel read.
#include <cstring>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/passes.h"
#include "intro/tables.h"

enum { TUNNEL_LEFT = 10, TUNNEL_TOP = 5, GROUP = 8 };
static_assert(picture_list[PICTURE_TEXTURE].width == 256 && picture_list[PICTURE_TEXTURE].height == 256,
              "a texel index is two bytes: the texture is 256 x 256");

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Indices8 __attribute__((vector_size(16)));

// The 9 x 9 disc about (160, 70): its rows and their spans.
struct DiscRow {
    int32_t y, x_from, x_to;
};
static const DiscRow disc_rows[] = {
    {66, 158, 162}, {67, 157, 163}, {68, 156, 164}, {69, 156, 164}, {70, 156, 164},
    {71, 156, 164}, {72, 156, 164}, {73, 157, 163}, {74, 158, 162},
};

PIXEL_LOOPS static void draw_tunnel_pixels() {
    if (!back_pixels) return;
    const uint32_t* texture = picture_lock(texture_surface);
    if (!texture) return;

    const Bytes16 offsets = reinterpret_cast<Bytes16>(Indices8{} + uint16_t(move_offset << 8 | rotate_offset));
    const int32_t pitch = screen_pitch;
    for (int r = 0; r < TUNNEL_ROWS; r++) {
        const uint16_t* texel = &tunnel_texel[r * TUNNEL_COLUMNS];
        uint32_t* out = back_pixels + (TUNNEL_TOP + r) * pitch + TUNNEL_LEFT;
        int c = 0;
        for (; c + GROUP <= TUNNEL_COLUMNS; c += GROUP) {
            Bytes16 bytes;
            std::memcpy(&bytes, texel + c, sizeof bytes);
            Indices8 index = reinterpret_cast<Indices8>(bytes + offsets);
            for (int i = 0; i < GROUP; i++) out[c + i] = texture[index[i]];
        }
        for (; c < TUNNEL_COLUMNS; c++) {
            uint16_t index = texel[c];
            out[c] = texture[uint8_t((index >> 8) + move_offset) << 8 | uint8_t(index + rotate_offset)];
        }
    }

    for (const DiscRow& row : disc_rows)
        for (int32_t x = row.x_from; x <= row.x_to; x++) back_pixels[row.y * pitch + x] = 0;

    picture_unlock(texture_surface);
}

void draw_tunnel() { IN_WIDEST_FORM(draw_tunnel_pixels()); }
