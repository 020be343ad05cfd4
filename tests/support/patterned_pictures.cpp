// patterned_pictures.cpp - stand-ins for the seven pictures with every
// feature the passes react to; see patterned_pictures.h.
#include "tests/support/patterned_pictures.h"

#include <cstdint>
#include <vector>

#include "display/picture_list.h"
#include "platform/platform.h"
#include "tests/support/headless_run.h"

bool embedded_pictures_present() {
    for (const PictureEntry& picture : picture_list) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (!platform_resource_find(picture.resource, &data, &size)) return false;
    }
    return true;
}

namespace {

// A small integer hash, so the stand-ins look like noise rather than stripes.
uint32_t mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

uint32_t noise(int x, int y, uint32_t salt) { return mix(uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ salt) & 0xFFFFFFu; }

uint32_t texture_color(int x, int y) { return noise(x, y, 1); }

// The logo has black pixels too; it is copied opaque all the same.
uint32_t logo_color(int x, int y) { return (x + y) % 7 == 0 ? 0 : noise(x, y, 2); }

// Three radial sprites fading to black, with bright cores and dim fringes.
uint32_t lens_color(int x, int y) {
    struct Sprite {
        int left, width, height;
    };
    static const Sprite sprites[3] = {{0, 65, 65}, {65, 53, 57}, {122, 43, 44}};
    for (const Sprite& s : sprites) {
        if (x < s.left || x >= s.left + s.width || y >= s.height) continue;
        int dx = 2 * (x - s.left) - s.width + 1;
        int dy = 2 * y - s.height + 1;
        int d2 = dx * dx + dy * dy;
        int r2 = s.width * s.width;
        if (d2 >= r2) return 0;
        uint32_t level = uint32_t(255 - 255 * d2 / r2);
        uint32_t n = noise(x, y, 3);
        uint32_t red = level * (200 + (n & 55)) / 255;
        uint32_t green = level * (120 + ((n >> 8) & 135)) / 255;
        uint32_t blue = level * ((n >> 16) & 255) / 255;
        return (red << 16) | (green << 8) | blue;
    }
    return noise(x, y, 4); // columns never read
}

// Marker lengths of the 32 text lines: blank opening pair, full-width lines
// (whose shadow can reach past the row), narrow and middling ones.
const int marker_lengths[32] = {0, 0, 0,  3,  1,  40, 2,  100, 60, 4,  0,  17, 33, 5,  99, 1,
                                8, 0, 70, 21, 64, 2,  45, 11,  0,  0,  90, 3,  50, 27, 6,  80};

uint32_t text_color(int x, int y) {
    int line = y / 23;
    int row = y % 23;
    int k = marker_lengths[line];
    if (row == 0 && x < k) return noise(x, y, 5) | 0x010101u;
    if (row == 0 && x == k) return 0;
    if (line < 2) return 0; // the opening pair is blank
    int m = k + 1;
    if (x < m || x > 259 - m) return 0;
    return (x / 3 + y / 2 + line) % 5 == 0 ? 0 : noise(x, y, 6);
}

// The border: opaque all round, black (transparent) inside the tunnel
// rectangle except for a sparse grid.
uint32_t frame_color(int x, int y) {
    bool inside = x >= 14 && x <= 305 && y >= 9 && y <= 134;
    if (inside) return (x % 37 == 0 || y % 29 == 0) ? noise(x, y, 7) | 0x010101u : 0;
    return noise(x, y, 8) | 0x010101u;
}

uint32_t heart_color(int x, int y) { return (x * y) % 11 == 0 ? 0 : noise(x, y, 9); }

// Label and glyphs with black holes; the slots start black.
uint32_t fps_color(int x, int y) {
    if ((x >= 36 && x < 70) || (x + y) % 4 == 0) return 0;
    return noise(x, y, 10) | 0x010101u;
}

} // namespace

void install_patterned_pictures() {
    // By the list's order.
    static uint32_t (*const colors[PICTURE_COUNT])(int, int) = {
        texture_color, logo_color, lens_color, text_color, frame_color, heart_color, fps_color,
    };
    for (int i = 0; i < PICTURE_COUNT; i++) {
        const PictureEntry& picture = picture_list[i];
        std::vector<uint8_t> bytes = make_bitmap24(picture.width, picture.height, colors[i]);
        headless_override_resource(picture.resource, bytes.data(), bytes.size());
    }
}

