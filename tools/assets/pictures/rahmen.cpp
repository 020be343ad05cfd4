// rahmen.cpp - RAHMEN, 320 x 140, 8 bits: the steel bezel around the tunnel.
//
// The window in the middle is exact black, which the frame pass leaves
// transparent; every other pixel is a visible colour (never exact black).
// The window lies inside the tunnel's rectangle x 10..309, y 5..139, so the
// screen's upper part is always fully drawn. The bezel is shaded from a
// height field: a chamfer up from the window's lit rim, a flat face with an
// engraved groove, and a bevel at the screen's edges.
#include <cmath>

#include "tools/assets/pictures/pictures.h"

namespace {

const int WIDTH = picture_list[PICTURE_RAHMEN].width, HEIGHT = picture_list[PICTURE_RAHMEN].height;
// The window: an octagon (a box with cut corners) about its centre.
const float WINDOW_CX = 159.5f, WINDOW_CY = 71.0f;
const float WINDOW_HX = 145.0f, WINDOW_HY = 62.0f;
const float WINDOW_CUT = 18.0f;
const float NOTCH_TOP = 8.0f, NOTCH_BOTTOM = 16.0f, NOTCH_HALF = 38.0f;

// Signed distance to the window's outline: negative inside the window.
float window_distance(float x, float y) {
    float dx = std::fabs(x - WINDOW_CX), dy = std::fabs(y - WINDOW_CY);
    float box = std::fmax(dx - WINDOW_HX, dy - WINDOW_HY);
    float diagonal = (dx + dy - (WINDOW_HX + WINDOW_HY - WINDOW_CUT)) * 0.70710678f;
    float octagon = std::fmax(box, diagonal);
    // A housing for the indicator lights hangs from the middle of the top bar.
    float housing = std::fmax(y - NOTCH_BOTTOM, (dx + y - NOTCH_TOP - NOTCH_HALF) * 0.70710678f);
    return std::fmax(octagon, -housing);
}

// Height of the bezel at (x, y): 0 at the window's edge, rising to 1.
float height_at(float x, float y) {
    float d = window_distance(x, y);
    float h = smoothstep(0.0f, 5.0f, d);
    // An engraved groove a little way out from the window.
    h -= 0.35f * std::exp(-(d - 8.5f) * (d - 8.5f) / 0.8f);
    // The bevel at the screen's top and sides (the bottom runs on into the logo band).
    float outer = std::fmin(std::fmin(x + 0.5f, float(WIDTH) - 0.5f - x), y + 0.5f);
    h *= 0.55f + 0.45f * smoothstep(0.0f, 3.0f, outer);
    return h;
}

} // namespace

bool make_rahmen(const std::string& folder) {
    Canvas canvas = make_canvas(WIDTH, HEIGHT, rgb(0, 0, 0));
    const float lx = -0.45f, ly = -0.6f, lz = 0.66f; // light from the upper left
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            float fx = float(x), fy = float(y);
            float d = window_distance(fx, fy);
            if (d < 0.0f) continue; // the window: exact black, transparent

            float hx = (height_at(fx + 0.5f, fy) - height_at(fx - 0.5f, fy)) * 3.0f;
            float hy = (height_at(fx, fy + 0.5f) - height_at(fx, fy - 0.5f)) * 3.0f;
            float nx = -hx, ny = -hy, nz = 1.0f;
            float n = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= n, ny /= n, nz /= n;
            float diffuse = clamp01(nx * lx + ny * ly + nz * lz);
            // Half-vector toward a viewer straight in front.
            float hxv = lx, hyv = ly, hzv = lz + 1.0f;
            float hn = std::sqrt(hxv * hxv + hyv * hyv + hzv * hzv);
            float specular = std::pow(clamp01((nx * hxv + ny * hyv + nz * hzv) / hn), 40.0f);

            // Brushed steel: streaks along the bars.
            bool side = fy > 12.0f && fy < 128.0f && (fx < 18.0f || fx > 301.0f);
            int streak_index = side ? x : y;
            float along = side ? fy : fx;
            float streak = hash01(streak_index, 0, 5) * 0.6f + tile_noise(along, float(streak_index), 32, 64, 9) * 0.4f;
            Rgb base = mix(rgb(0.26f, 0.29f, 0.35f), rgb(0.36f, 0.39f, 0.45f), streak);
            Rgb c = add(scale(base, 0.35f + 0.95f * diffuse), scale(rgb(0.85f, 0.92f, 1.0f), 0.7f * specular));

            // The window's edge: a dark lip, then a thin lit rim.
            if (d < 1.0f) c = rgb(0.05f, 0.06f, 0.08f);
            else if (d < 2.0f) c = mix(c, rgb(1.0f, 0.78f, 0.4f), 0.8f);
            else if (d < 3.5f) c = add(c, scale(rgb(0.35f, 0.22f, 0.08f), (3.5f - d) / 1.5f));

            // Vent slits in the middle of the side bars.
            float bar_x = fx < WIDTH / 2 ? fx - 6.5f : fx - 312.5f;
            if (std::fabs(bar_x) < 3.5f && fy >= 56.0f && fy < 86.0f) {
                int slit = int(fy - 56.0f) % 6;
                if (slit < 3) c = slit == 0 ? rgb(0.06f, 0.07f, 0.09f) : mix(rgb(0.1f, 0.05f, 0.02f), rgb(1.0f, 0.5f, 0.12f), slit == 1 ? 0.8f : 0.45f);
                else if (slit == 3) c = scale(c, 1.3f);
            }

            // A dark recess in the housing behind the lights.
            if (std::fabs(fx - 159.5f) < 23.0f && fy >= 5.0f && fy < 13.0f) {
                bool edge = std::fabs(fx - 159.5f) > 22.0f || fy < 6.0f || fy >= 12.0f;
                c = edge ? (fy < 6.0f || fx < 159.5f ? rgb(0.07f, 0.08f, 0.1f) : rgb(0.55f, 0.58f, 0.64f)) : rgb(0.06f, 0.07f, 0.09f);
            }

            // Screws where the corners are cut.
            const float sx[2] = {22.0f, 297.0f}, sy[2] = {14.0f, 128.0f};
            for (float cx : sx)
                for (float cy : sy) {
                    float dx = fx - cx, dy = fy - cy;
                    float r = std::sqrt(dx * dx + dy * dy);
                    if (r < 3.6f) {
                        float k = r / 3.6f;
                        float nzs = std::sqrt(clamp01(1.0f - k * k));
                        float shade = clamp01((-dx * 0.45f - dy * 0.6f) / 3.6f + nzs * 0.66f);
                        c = scale(rgb(0.55f, 0.58f, 0.62f), 0.3f + 0.9f * shade);
                        if (std::fabs(dx - dy) < 0.8f && r < 2.8f) c = rgb(0.08f, 0.09f, 0.11f); // the slot
                    } else if (r < 4.6f) {
                        c = scale(c, 0.45f);
                    }
                }

            // A row of indicator lights in the middle of the top bar.
            for (int i = 0; i < 5; i++) {
                float cx = 145.5f + 7.0f * float(i), cy = 8.5f;
                float dx = fx - cx, dy = fy - cy;
                float r2 = dx * dx + dy * dy;
                Rgb led = i == 2 ? rgb(1.0f, 0.55f, 0.1f) : rgb(0.3f, 1.0f, 0.5f);
                if (r2 < 2.3f) c = mix(led, rgb(1, 1, 1), r2 < 0.6f ? 0.6f : 0.0f);
                else if (r2 < 5.0f) c = mix(c, scale(led, 0.5f), 0.5f);
            }

            // Never exact black outside the window: that would be transparent.
            c.r = std::fmax(c.r, 0.02f), c.g = std::fmax(c.g, 0.02f), c.b = std::fmax(c.b, 0.025f);
            at(canvas, x, y) = c;
        }
    return write_bmp8(folder + "/rahmen.bmp", canvas, true);
}
