// bmp_decode.cpp - decodes a bitmap resource into packed 32-bit pixels.
//
// A bitmap resource is a device-independent bitmap without the 14-byte file
// header: a 40-byte info header, the palette (for 1, 4 and 8 bits per pixel)
// and the pixel rows, bottom-up (or top-down for a negative height), each row
// padded to 4 bytes. Only uncompressed bitmaps are taken. The result is scaled
// nearest-neighbour to the requested size. Both backends use this decoder, so
// the pictures are the same bit for bit everywhere.
#include <cstring>
#include <vector>

#include "platform/platform.h"

static uint32_t read_u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
static uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

bool platform_decode_picture(const uint8_t* data, size_t size, uint32_t* pixels, int width, int height) {
    if (!data || !pixels || width <= 0 || height <= 0 || size < 40) return false;
    uint32_t header_size = read_u32(data);
    int32_t src_width = int32_t(read_u32(data + 4));
    int32_t src_height_signed = int32_t(read_u32(data + 8));
    uint16_t planes = read_u16(data + 12);
    uint16_t bits = read_u16(data + 14);
    uint32_t compression = read_u32(data + 16);
    uint32_t colors_used = read_u32(data + 32);
    if (header_size < 40 || header_size > size || planes != 1 || compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    if (src_width <= 0 || src_width > 16384 || src_height_signed == 0) return false;
    if (src_height_signed < -16384 || src_height_signed > 16384) return false;
    bool bottom_up = src_height_signed > 0;
    int32_t src_height = bottom_up ? src_height_signed : -src_height_signed;

    uint32_t palette_count = 0;
    if (bits <= 8) {
        palette_count = colors_used ? colors_used : (1u << bits);
        if (palette_count > (1u << bits)) return false;
    }
    size_t palette_offset = header_size;
    size_t pixel_offset = palette_offset + size_t(palette_count) * 4;
    size_t row_bytes = (size_t(src_width) * bits + 31) / 32 * 4;
    if (pixel_offset > size || row_bytes * size_t(src_height) > size - pixel_offset) return false;

    std::vector<uint32_t> palette(256, 0);
    for (uint32_t i = 0; i < palette_count; i++) {
        const uint8_t* entry = data + palette_offset + i * 4;
        palette[i] = uint32_t(entry[0]) | (uint32_t(entry[1]) << 8) | (uint32_t(entry[2]) << 16);
    }

    for (int y = 0; y < height; y++) {
        int32_t sy = int32_t(int64_t(y) * src_height / height);
        int32_t stored_row = bottom_up ? src_height - 1 - sy : sy;
        const uint8_t* row = data + pixel_offset + size_t(stored_row) * row_bytes;
        for (int x = 0; x < width; x++) {
            int32_t sx = int32_t(int64_t(x) * src_width / width);
            uint32_t color = 0;
            switch (bits) {
            case 1: color = palette[(row[sx >> 3] >> (7 - (sx & 7))) & 1]; break;
            case 4: color = palette[(sx & 1) ? (row[sx >> 1] & 0x0F) : (row[sx >> 1] >> 4)]; break;
            case 8: color = palette[row[sx]]; break;
            case 24: {
                const uint8_t* p = row + size_t(sx) * 3;
                color = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
                break;
            }
            default: color = read_u32(row + size_t(sx) * 4) & 0xFFFFFF; break;
            }
            pixels[size_t(y) * width + x] = color;
        }
    }
    return true;
}
