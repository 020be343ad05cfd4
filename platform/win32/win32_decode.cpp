// win32_decode.cpp - decodes a bitmap resource into packed 32-bit pixels with
// GDI. Linked by the Windows intro and by the Windows build of the headless
// backend, so it uses nothing else of platform/win32.
//
// A bitmap resource is a BMP file less its 14-byte file header: a 40-byte (or
// longer) info header, the palette for 1, 4 and 8 bits per pixel, and the
// rows. The header and sizes are checked first, with the same rules as the
// Linux decoder, so GDI never reads past the bytes given; then GDI draws the
// rows into a top-down 32-bit DIB section of the picture's size (a palette
// lookup, stretched nearest-neighbour when the sizes differ). The top byte of
// every pixel is cleared: the picture's own rules fill it in later.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"

enum { FILE_HEADER_BYTES = 14, INFO_HEADER_BYTES = 40, LARGEST_SIDE = 16384 };

static uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
static uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Where the rows start, counted from the start of the info header; 0 when the
// header is not one of an uncompressed bitmap this decoder takes.
static size_t pixel_data_offset(const uint8_t* data, size_t size) {
    if (size < INFO_HEADER_BYTES) return 0;
    uint32_t header_size = read_u32(data);
    int32_t width = int32_t(read_u32(data + 4));
    int32_t height = int32_t(read_u32(data + 8));
    uint16_t planes = read_u16(data + 12);
    uint16_t bits = read_u16(data + 14);
    uint32_t compression = read_u32(data + 16);
    uint32_t colors_used = read_u32(data + 32);
    if (header_size < INFO_HEADER_BYTES || header_size > size || planes != 1 || compression != 0) return 0;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
    if (width <= 0 || width > LARGEST_SIDE || height == 0 || height < -LARGEST_SIDE || height > LARGEST_SIDE)
        return 0;
    uint32_t palette_count = 0;
    if (bits <= 8) {
        palette_count = colors_used ? colors_used : (1u << bits);
        if (palette_count > (1u << bits)) return 0;
    }
    size_t offset = size_t(header_size) + size_t(palette_count) * 4;
    size_t row_bytes = (size_t(width) * bits + 31) / 32 * 4;
    size_t rows = size_t(height < 0 ? -int64_t(height) : height);
    if (offset > size || row_bytes * rows > size - offset) return 0;
    return offset;
}

// True when every pixel of a paletted bitmap names an entry of its palette.
// GDI would quietly draw something for the others; they make the bytes bad.
static bool indices_in_palette(const uint8_t* data, size_t offset) {
    uint16_t bits = read_u16(data + 14);
    if (bits > 8) return true;
    uint32_t colors_used = read_u32(data + 32);
    if (colors_used == 0 || colors_used >= (1u << bits)) return true;
    size_t width = read_u32(data + 4);
    int32_t height = int32_t(read_u32(data + 8));
    size_t rows = size_t(height < 0 ? -int64_t(height) : height);
    size_t row_bytes = (width * bits + 31) / 32 * 4;
    const uint8_t* row = data + offset;
    for (size_t y = 0; y < rows; y++, row += row_bytes) {
        for (size_t x = 0; x < width; x++) {
            size_t bit = x * bits;
            uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            if (index >= colors_used) return false;
        }
    }
    return true;
}

bool platform_decode_picture(const uint8_t* data, size_t size, uint32_t* pixels, int width, int height) {
    if (!data || !pixels || width <= 0 || height <= 0 || size > size_t(INT32_MAX) - FILE_HEADER_BYTES) return false;
    size_t offset = pixel_data_offset(data, size);
    if (offset == 0 || !indices_in_palette(data, offset)) return false;

    // GDI reads the header and palette as structures: an aligned copy.
    std::vector<uint32_t> header((offset + 3) / 4);
    std::memcpy(header.data(), data, offset);
    const BITMAPINFO* source_info = reinterpret_cast<const BITMAPINFO*>(header.data());
    int source_width = int(int32_t(read_u32(data + 4)));
    int32_t source_height = int32_t(read_u32(data + 8));
    if (source_height < 0) source_height = -source_height;

    BITMAPINFO target_info = {};
    target_info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    target_info.bmiHeader.biWidth = width;
    target_info.bmiHeader.biHeight = -height; // top row first
    target_info.bmiHeader.biPlanes = 1;
    target_info.bmiHeader.biBitCount = 32;
    target_info.bmiHeader.biCompression = BI_RGB;

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    void* target_bits = nullptr;
    HBITMAP target = CreateDIBSection(dc, &target_info, DIB_RGB_COLORS, &target_bits, nullptr, 0);
    bool ok = false;
    if (target && target_bits) {
        HGDIOBJ previous = SelectObject(dc, target);
        SetStretchBltMode(dc, COLORONCOLOR); // copies pixels, never blends them
        int lines = StretchDIBits(dc, 0, 0, width, height, 0, 0, source_width, int(source_height), data + offset,
                                  source_info, DIB_RGB_COLORS, SRCCOPY);
        GdiFlush(); // the section's memory is complete only after this
        ok = lines > 0; // 0 or GDI_ERROR (negative here) on failure
        if (ok) {
            const uint32_t* drawn = static_cast<const uint32_t*>(target_bits);
            for (size_t i = 0, count = size_t(width) * size_t(height); i < count; i++)
                pixels[i] = drawn[i] & 0x00FFFFFFu;
        }
        if (previous) SelectObject(dc, previous);
    }
    if (target) DeleteObject(target);
    DeleteDC(dc);
    return ok;
}
