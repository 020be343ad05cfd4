// herz.cpp - HERZ, 320 x 240, 8 bits: the end picture. A large glossy heart,
// shaded from a smooth height field over its outline, floating over a warm
// dark glow with a few sparkles, and a short closing line beneath it.
#include <cmath>

#include "tools/assets/pictures/pictures.h"

namespace {

const int WIDTH = picture_list[PICTURE_HERZ].width, HEIGHT = picture_list[PICTURE_HERZ].height;
const float HEART_X = 160.0f, HEART_Y = 108.0f, HEART_SCALE = 74.0f;
const int SAMPLES = 4; // per axis, for the heart's smooth outline

// Inside the classic heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y upward.
bool inside_heart(float x, float y) {
    float hx = (x - HEART_X) / HEART_SCALE, hy = -(y - HEART_Y) / HEART_SCALE;
    float a = hx * hx + hy * hy - 1.0f;
    return a * a * a - hx * hx * hy * hy * hy <= 0.0f;
}

// A four-pointed sparkle of the given size.
float sparkle(float dx, float dy, float size) {
    float r = std::sqrt(dx * dx + dy * dy);
    float cross = std::exp(-std::fabs(dx) * 2.2f) * std::exp(-std::fabs(dy) / size) +
                  std::exp(-std::fabs(dy) * 2.2f) * std::exp(-std::fabs(dx) / size);
    return clamp01(cross * 0.8f + std::exp(-r * r / 1.5f));
}

} // namespace

bool make_herz(const std::string& folder) {
    Mask heart = make_mask(WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            int hits = 0;
            for (int sy = 0; sy < SAMPLES; sy++)
                for (int sx = 0; sx < SAMPLES; sx++)
                    hits += inside_heart(float(x) + (float(sx) + 0.5f) / SAMPLES - 0.5f,
                                         float(y) + (float(sy) + 0.5f) / SAMPLES - 0.5f);
            at(heart, x, y) = float(hits) / float(SAMPLES * SAMPLES);
        }
    // A pillowy height: broad swell over the whole heart, rounder at its edge.
    Mask broad = blur(heart, 18, 3), edge = blur(heart, 5, 3);
    Mask height = make_mask(WIDTH, HEIGHT);
    for (size_t i = 0; i < height.values.size(); i++) height.values[i] = 0.65f * broad.values[i] + 0.35f * edge.values[i];
    Mask shadow = blur(shifted(heart, WIDTH, HEIGHT, 6, 8), 6, 3);

    Font font;
    if (!font_open(&font, "DejaVuSerif-BoldItalic.ttf", 22)) return false;
    const char* closing = "thank you for watching";
    Mask words = make_mask(WIDTH, HEIGHT);
    font_draw(font, words, (WIDTH - font_measure(font, closing)) / 2, 221, closing);
    font_close(&font);
    Mask words_glow = blur(dilate(words, 1), 3, 2);

    Canvas canvas = make_canvas(WIDTH, HEIGHT, rgb(0, 0, 0));
    const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            float fx = float(x), fy = float(y);
            // A warm glow behind the heart, falling off to the corners.
            float dx = (fx - HEART_X) / 190.0f, dy = (fy - HEART_Y) / 150.0f;
            float glow = std::exp(-(dx * dx + dy * dy) * 2.2f);
            Rgb c = add(rgb(0.03f, 0.01f, 0.05f), scale(rgb(0.42f, 0.05f, 0.20f), glow));
            // Soft light rays from the centre.
            float angle = std::atan2(fy - HEART_Y, fx - HEART_X);
            c = add(c, scale(rgb(0.12f, 0.02f, 0.08f), glow * std::pow(std::fabs(std::sin(angle * 6.0f)), 6.0f)));
            // Sparkles here and there.
            for (int i = 0; i < 24; i++) {
                float sx = 8.0f + hash01(i, 1, 77) * 304.0f, sy = 6.0f + hash01(i, 2, 77) * 190.0f;
                if (inside_heart(sx, sy)) continue;
                float size = 1.5f + 3.0f * hash01(i, 3, 77);
                float s = sparkle(fx - sx, fy - sy, size);
                if (s > 0.01f) c = add(c, scale(rgb(1.0f, 0.8f, 0.9f), s * (0.4f + 0.6f * hash01(i, 4, 77))));
            }
            c = mix(c, rgb(0.0f, 0.0f, 0.0f), 0.6f * mask_at(shadow, x, y));

            float cover = mask_at(heart, x, y);
            if (cover > 0.0f) {
                float gx = (mask_at(height, x + 1, y) - mask_at(height, x - 1, y)) * 9.0f;
                float gy = (mask_at(height, x, y + 1) - mask_at(height, x, y - 1)) * 9.0f;
                float nx = -gx, ny = -gy, nz = 1.0f;
                float n = std::sqrt(nx * nx + ny * ny + nz * nz);
                nx /= n, ny /= n, nz /= n;
                float diffuse = clamp01(nx * lx + ny * ly + nz * lz);
                float hz = lz + 1.0f, hn = std::sqrt(lx * lx + ly * ly + hz * hz);
                float facing = clamp01((nx * lx + ny * ly + nz * hz) / hn);
                float specular = std::pow(facing, 60.0f) + 0.18f * std::pow(facing, 6.0f);
                float rim = std::pow(1.0f - nz, 2.0f);
                Rgb red = add(scale(rgb(0.78f, 0.04f, 0.14f), 0.25f + 0.95f * diffuse), scale(rgb(1.0f, 0.45f, 0.6f), 0.6f * rim));
                red = add(red, scale(rgb(1.0f, 0.95f, 0.97f), 0.95f * specular));
                c = mix(c, red, cover);
            }

            c = add(c, scale(rgb(0.9f, 0.2f, 0.5f), 0.7f * mask_at(words_glow, x, y)));
            c = mix(c, rgb(1.0f, 0.94f, 0.97f), mask_at(words, x, y));
            at(canvas, x, y) = c;
        }
    return write_bmp8(folder + "/herz.bmp", canvas, false);
}
