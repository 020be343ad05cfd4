// canvas.cpp - the generator's drawing surface: floating-point colours,
// coverage masks with blur and growth, and tileable value noise.
#include <algorithm>
#include <cmath>

#include "tools/assets/pictures/pictures.h"

// Pictures are made of two kinds of row-major float grid: a Canvas of colours and a Mask of single
// coverage values. Masks are softened, grown or moved by functions that return a new mask and
// leave their input alone, and blend() mixes a colour into the canvas by an alpha. mask_at() reads
// 0 outside the grid, which the mask functions lean on at the borders, while at() checks nothing
// and needs valid coordinates. The noise keeps no state: tile_fbm() layers tile_noise(), whose
// lattice values come from hash01().
Canvas make_canvas(int width, int height, Rgb fill) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(size_t(width) * height, fill);
    return canvas;
}

Mask make_mask(int width, int height) {
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.values.assign(size_t(width) * height, 0.0f);
    return mask;
}

Rgb& at(Canvas& canvas, int x, int y) { return canvas.pixels[size_t(y) * canvas.width + x]; }
float& at(Mask& mask, int x, int y) { return mask.values[size_t(y) * mask.width + x]; }
float mask_at(const Mask& mask, int x, int y) {
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return 0.0f;
    return mask.values[size_t(y) * mask.width + x];
}

Rgb rgb(float r, float g, float b) { return Rgb{r, g, b}; }
Rgb rgb8(int r, int g, int b) { return Rgb{r / 255.0f, g / 255.0f, b / 255.0f}; }
Rgb mix(Rgb a, Rgb b, float t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return Rgb{a.r * k, a.g * k, a.b * k}; }
// Sums may pass 1.0; channels are clamped only when to_byte() converts them.
Rgb add(Rgb a, Rgb b) { return Rgb{a.r + b.r, a.g + b.g, a.b + b.b}; }
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// The edges must differ. With edge0 above edge1 the ramp falls instead of rising.
float smoothstep(float edge0, float edge1, float x) {
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

void blend(Canvas& canvas, int x, int y, Rgb color, float alpha) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0.0f) return;
    Rgb& p = at(canvas, x, y);
    p = mix(p, color, clamp01(alpha));
}

// Each pass averages along rows into b, then along columns back into a, so the cost grows with the
// radius and not its square. Repeated passes approach a bell shape and reach radius * passes
// pixels. The divisor stays fixed at the border, so shapes fade there.
Mask blur(const Mask& mask, int radius, int passes) {
    Mask a = mask;
    Mask b = make_mask(mask.width, mask.height);
    float norm = 1.0f / float(2 * radius + 1);
    for (int pass = 0; pass < passes; pass++) {
        for (int y = 0; y < a.height; y++)
            for (int x = 0; x < a.width; x++) {
                float sum = 0.0f;
                for (int d = -radius; d <= radius; d++) sum += mask_at(a, x + d, y);
                at(b, x, y) = sum * norm;
            }
        for (int y = 0; y < a.height; y++)
            for (int x = 0; x < a.width; x++) {
                float sum = 0.0f;
                for (int d = -radius; d <= radius; d++) sum += mask_at(b, x, y + d);
                at(a, x, y) = sum * norm;
            }
    }
    return a;
}

Mask dilate(const Mask& mask, int radius) {
    Mask out = make_mask(mask.width, mask.height);
    for (int y = 0; y < mask.height; y++)
        for (int x = 0; x < mask.width; x++) {
            float best = 0.0f;
            for (int dy = -radius; dy <= radius; dy++)
                for (int dx = -radius; dx <= radius; dx++) {
                    // The extra `radius` rounds the disc outwards: radius 1 allows 2 and so
                    // includes the diagonals, radius 2 allows 6 and drops just the four corners at
                    // 8.
                    if (dx * dx + dy * dy > radius * radius + radius) continue;
                    best = std::max(best, mask_at(mask, x + dx, y + dy));
                }
            at(out, x, y) = best;
        }
    return out;
}

Mask shifted(const Mask& src, int width, int height, int dx, int dy) {
    Mask out = make_mask(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) at(out, x, y) = mask_at(src, x - dx, y - dy);
    return out;
}

float hash01(int32_t x, int32_t y, int32_t seed) {
    // Unsigned arithmetic makes the wrap-around well defined, for negative coordinates too.
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ uint32_t(seed) * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    h *= 0x27D4EB2Du;
    h ^= h >> 16;
    // 24 bits fit a float exactly; the result runs from 0 to 1, both included.
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

float tile_noise(float x, float y, int cell_size, int period, int32_t seed) {
    float fx = x / float(cell_size), fy = y / float(cell_size);
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    auto corner = [&](int cx, int cy) {
        // % keeps the sign in C++, hence the second step: with period 8, cell -1 becomes 7. The
        // pattern repeats every cell_size * period pixels.
        int wx = ((cx % period) + period) % period, wy = ((cy % period) + period) % period;
        return hash01(wx, wy, seed);
    };
    float top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * tx;
    float bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

float tile_fbm(float x, float y, int size, int first_cell, int octaves, int32_t seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    int cell = first_cell;
    for (int o = 0; o < octaves && cell >= 1; o++) {
        // The octaves tile over `size` only if each cell divides it: size 256 with cell 32 gives
        // period 8.
        sum += weight * tile_noise(x, y, cell, size / cell, seed + o * 101);
        total += weight;
        weight *= 0.5f;
        cell /= 2;
    }
    // Dividing by the weights used keeps the result within 0 to 1 even when the cells run out
    // early; at least one octave must have run.
    return sum / total;
}
