// lens.cpp - LENS, 166 x 65, 24 bits: the three lens-flare sprites side by
// side. Large in columns 0..64 (65 x 65), medium in 65..117 (53 x 57), small
// in 122..164 (43 x 44), all from row 0. Each is a white-hot core fading
// through coloured glows, a thin halo ring and soft rays to exact black well
// inside its own rectangle, so no sprite shows an edge where it is blended
// by its luminance; everything outside the sprites is exact black.
#include <cmath>

#include "tools/assets/pictures/pictures.h"

namespace {

const int WIDTH = picture_list[PICTURE_LENS].width, HEIGHT = picture_list[PICTURE_LENS].height;

struct Flare {
    int left, width, height; // its rectangle, from row 0
    float core;              // radius of the white core
    Rgb glow;                // the colour the core fades into
    float glow_radius;
    Rgb ring;                // the halo ring
    float ring_radius, ring_width;
    int rays;                // number of rays (0 for none)
    float ray_strength;
};

const Flare flares[3] = {
    // large: warm sun
    {0, 65, 65, 4.5f, {1.00f, 0.62f, 0.22f}, 9.0f, {1.00f, 0.35f, 0.55f}, 24.0f, 2.0f, 4, 0.9f},
    // medium: cold blue
    {65, 53, 57, 3.6f, {0.30f, 0.60f, 1.00f}, 7.5f, {0.35f, 1.00f, 0.90f}, 19.0f, 1.6f, 6, 0.55f},
    // small: violet
    {122, 43, 44, 2.8f, {0.85f, 0.35f, 1.00f}, 6.0f, {1.00f, 0.85f, 0.35f}, 14.0f, 1.3f, 0, 0.0f},
};

Rgb flare_color(const Flare& f, float dx, float dy) {
    float r = std::sqrt(dx * dx + dy * dy);
    // Room to the nearest side of the rectangle: everything fades out before it.
    float room = std::fmin(float(f.width), float(f.height)) * 0.5f - 1.5f;
    float window = 1.0f - smoothstep(room * 0.55f, room, r);
    if (window <= 0.0f) return rgb(0, 0, 0);

    Rgb c = scale(rgb(1.0f, 1.0f, 1.0f), std::exp(-(r * r) / (f.core * f.core)));
    c = add(c, scale(f.glow, 1.5f * std::exp(-r / f.glow_radius * 1.3f)));
    c = add(c, scale(f.glow, 0.45f * std::exp(-r / (f.glow_radius * 2.2f))));
    float ring = std::exp(-std::pow((r - f.ring_radius) / f.ring_width, 2.0f));
    c = add(c, scale(f.ring, 0.65f * ring));
    if (f.rays > 0 && r > 0.0f) {
        float angle = std::atan2(dy, dx);
        float spoke = std::pow(std::fabs(std::cos(angle * float(f.rays) * 0.5f)), 24.0f);
        c = add(c, scale(mix(rgb(1, 1, 1), f.glow, clamp01(r / 12.0f)), f.ray_strength * spoke * std::exp(-r / 11.0f)));
    }
    return scale(c, window);
}

} // namespace

bool make_lens(const std::string& folder) {
    Canvas canvas = make_canvas(WIDTH, HEIGHT, rgb(0, 0, 0));
    for (const Flare& f : flares) {
        float cx = float(f.left) + float(f.width - 1) * 0.5f;
        float cy = float(f.height - 1) * 0.5f;
        for (int y = 0; y < f.height; y++)
            for (int x = f.left; x < f.left + f.width; x++) {
                // Four samples per pixel keep the core and the ring smooth.
                Rgb sum = rgb(0, 0, 0);
                for (int s = 0; s < 4; s++) {
                    float sx = float(x) + (s % 2 ? 0.25f : -0.25f), sy = float(y) + (s / 2 ? 0.25f : -0.25f);
                    sum = add(sum, flare_color(f, sx - cx, sy - cy));
                }
                at(canvas, x, y) = scale(sum, 0.25f);
            }
    }
    return write_bmp24(folder + "/lens.bmp", canvas);
}
