// frame_png.h - one 320 x 240 frame as an RGB PNG file. The writer is linked
// in where libpng is there (frame_png.cpp); without it (the Windows build)
// PNG_FRAMES is false and PPM is the only frame format. Both formats hold
// the same rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern const bool PNG_FRAMES;

// Row y of a frame (rows pitch pixels apart, pixels 0x00RRGGBB) as 320 RGB
// byte triples, the way both frame formats store it.
inline void frame_rgb_row(const uint32_t* pixels, int32_t pitch, int y, uint8_t* row) {
    const uint32_t* src = pixels + size_t(y) * size_t(pitch);
    for (int x = 0; x < 320; x++) {
        row[x * 3 + 0] = uint8_t(src[x] >> 16);
        row[x * 3 + 1] = uint8_t(src[x] >> 8);
        row[x * 3 + 2] = uint8_t(src[x]);
    }
}

// Encodes the frame (rows row_bytes apart, pixels 0x00RRGGBB) into an open
// file; false when libpng or the write failed.
bool encode_png(FILE* file, const uint32_t* pixels, int32_t row_bytes);
