// icon.cpp - the program's icon IDI_MAIN_ICON, 32 x 32, 24 bits: a small view
// down the tunnel, sampled from the tunnel texture the way the intro maps it
// (angle around, inverse distance along), darkening toward the vanishing point.
#include <cmath>

#include "tools/assets/pictures/pictures.h"

namespace {
const int SIZE = 32;
const float PI = 3.14159265358979f;
}

bool make_icon(const std::string& folder) {
    Canvas texture = draw_texture();
    Canvas canvas = make_canvas(SIZE, SIZE, rgb(0, 0, 0));
    for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) {
            Rgb sum = rgb(0, 0, 0);
            // Four samples per pixel: the texture is much finer than the icon.
            for (int s = 0; s < 4; s++) {
                float dx = float(x) - 15.5f + (s % 2 ? 0.25f : -0.25f);
                float dy = float(y) - 15.5f + (s / 2 ? 0.25f : -0.25f);
                float r = std::sqrt(dx * dx + dy * dy);
                float angle = std::atan2(dy, dx);
                int u = int((angle + PI) * (256.0f / (2.0f * PI))) & 0xFF;
                int v = int(800.0f / std::fmax(r, 0.5f) + 40.0f) & 0xFF;
                float fade = smoothstep(2.0f, 11.0f, r);
                sum = add(sum, scale(at(texture, u, v), fade));
            }
            at(canvas, x, y) = scale(sum, 0.25f);
        }
    return write_bmp24(folder + "/icon.bmp", canvas);
}
