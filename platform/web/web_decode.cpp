// web_decode.cpp - decodes a bitmap resource into packed 32-bit pixels, for
// the browser build (which has no SDL) and for the headless backend built
// for it: the header is read by the shared reader (platform/common/bitmap_header.h),
// then the rows are read here, bottom-up or top-down, through the palette
// for 1, 4 and 8 bits. A picture of another size is stretched to the one
// asked for by taking the nearest pixel (each target pixel's centre mapped
// back). The top byte of every pixel is left 0.
#include <cstring>

#include "platform/common/bitmap_header.h"
#include "platform/platform.h"

// The pixel at column x of a row, as 0x00RRGGBB; false for a palette index
// past the palette (the other decoders refuse those bitmaps too).
static bool read_pixel(const uint8_t* row, int32_t x, const BitmapLayout& layout, const uint8_t* palette,
                       uint32_t* pixel) {
    if (layout.bits >= 24) {
        const uint8_t* p = row + size_t(x) * (layout.bits / 8);
        *pixel = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        return true;
    }
    size_t bit = size_t(x) * layout.bits;
    uint32_t index = (row[bit / 8] >> (8 - layout.bits - bit % 8)) & ((1u << layout.bits) - 1);
    if (index >= layout.palette_count) return false;
    *pixel = bitmap_read_u32(palette + 4 * size_t(index)) & 0x00FFFFFFu;
    return true;
}

bool platform_decode_picture(const uint8_t* data, size_t size, uint32_t* pixels, int width, int height) {
    if (!data || !pixels || width <= 0 || height <= 0) return false;
    BitmapLayout layout;
    if (!bitmap_layout(data, size, &layout)) return false;
    bool top_down = int32_t(bitmap_read_u32(data + 8)) < 0;
    const uint8_t* palette = data + (layout.pixel_offset - size_t(layout.palette_count) * 4);
    const uint8_t* rows = data + layout.pixel_offset;

    // Every index is checked first, so a refused bitmap leaves the pixels alone.
    for (int32_t y = 0; y < layout.rows; y++) {
        uint32_t ignored;
        for (int32_t x = 0; x < layout.width; x++)
            if (!read_pixel(rows + size_t(y) * layout.row_bytes, x, layout, palette, &ignored)) return false;
    }
    for (int y = 0; y < height; y++) {
        int32_t source_y = int32_t((2 * int64_t(y) + 1) * layout.rows / (2 * int64_t(height)));
        int32_t stored = top_down ? source_y : layout.rows - 1 - source_y;
        const uint8_t* row = rows + size_t(stored) * layout.row_bytes;
        for (int x = 0; x < width; x++) {
            int32_t source_x = int32_t((2 * int64_t(x) + 1) * layout.width / (2 * int64_t(width)));
            read_pixel(row, source_x, layout, palette, &pixels[size_t(y) * width + x]);
        }
    }
    return true;
}
