// bitmap_header.h - reads the header of a bitmap resource, for the picture
// decoders of every backend: they take the same bitmaps and refuse the same
// bad ones, and no decoder is handed rows that run past the bytes given.
//
// A bitmap resource is a BMP file less its 14-byte file header: a 40-byte (or
// longer) info header, the palette for 1, 4 and 8 bits per pixel, and the
// rows, bottom-up (or top-down with a negative height), uncompressed.
#pragma once

#include <cstddef>
#include <cstdint>

enum { BITMAP_FILE_HEADER_BYTES = 14, BITMAP_INFO_HEADER_BYTES = 40, BITMAP_LARGEST_SIDE = 16384 };

struct BitmapLayout {
    int32_t width;
    int32_t rows;          // the height, whichever way the rows run
    uint16_t bits;         // per pixel: 1, 4, 8, 24 or 32
    uint32_t palette_count; // entries of four bytes; 0 above 8 bits
    size_t pixel_offset;   // where the rows start, from the info header's start
    size_t row_bytes;      // each row padded to four bytes
};

inline uint32_t bitmap_read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t bitmap_read_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// False when the bytes are not an uncompressed bitmap that fits in them.
inline bool bitmap_layout(const uint8_t* data, size_t size, BitmapLayout* layout) {
    if (!data || size < BITMAP_INFO_HEADER_BYTES) return false;
    uint32_t header_size = bitmap_read_u32(data);
    int32_t width = int32_t(bitmap_read_u32(data + 4));
    int32_t height = int32_t(bitmap_read_u32(data + 8));
    uint16_t planes = bitmap_read_u16(data + 12);
    uint16_t bits = bitmap_read_u16(data + 14);
    uint32_t compression = bitmap_read_u32(data + 16);
    uint32_t colors_used = bitmap_read_u32(data + 32);
    if (header_size < BITMAP_INFO_HEADER_BYTES || header_size > size || planes != 1 || compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    if (width <= 0 || width > BITMAP_LARGEST_SIDE || height == 0 || height < -BITMAP_LARGEST_SIDE ||
        height > BITMAP_LARGEST_SIDE)
        return false;
    uint32_t palette_count = 0;
    if (bits <= 8) {
        palette_count = colors_used ? colors_used : (1u << bits);
        if (palette_count > (1u << bits)) return false;
    }
    size_t offset = size_t(header_size) + size_t(palette_count) * 4;
    size_t row_bytes = (size_t(width) * bits + 31) / 32 * 4;
    size_t rows = size_t(height < 0 ? -int64_t(height) : height);
    if (offset > size || row_bytes * rows > size - offset) return false;
    *layout = {width, int32_t(rows), bits, palette_count, offset, row_bytes};
    return true;
}
