// win32_decode.cpp - decodes a bitmap resource into packed 32-bit pixels with
// GDI. Linked by the Windows intro and by the Windows build of the headless
// backend, so it uses nothing else of platform/win32.
//
// A bitmap resource is a BMP file less its 14-byte file header: a 40-byte (or
// longer) info header, the palette for 1, 4 and 8 bits per pixel, and the
// rows. The header and sizes are checked first (platform/common/bitmap_header.h, as
// on Linux), so GDI never reads past the bytes given; then GDI draws the
// rows into a top-down 32-bit DIB section of the picture's size (a palette
// lookup, stretched nearest-neighbour when the sizes differ). The top byte of
// every pixel is cleared: the picture's own rules fill it in later.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/common/bitmap_header.h"
#include "platform/platform.h"

// True when every pixel of a paletted bitmap names an entry of its palette.
// GDI would quietly draw something for the others; they make the bytes bad.
static bool indices_in_palette(const uint8_t* data, const BitmapLayout& layout) {
    if (layout.bits > 8 || layout.palette_count >= (1u << layout.bits)) return true;
    const uint8_t* row = data + layout.pixel_offset;
    for (int32_t y = 0; y < layout.rows; y++, row += layout.row_bytes) {
        for (size_t x = 0; x < size_t(layout.width); x++) {
            size_t bit = x * layout.bits;
            uint32_t index = (row[bit / 8] >> (8 - layout.bits - bit % 8)) & ((1u << layout.bits) - 1);
            if (index >= layout.palette_count) return false;
        }
    }
    return true;
}

bool platform_decode_picture(const uint8_t* data, size_t size, uint32_t* pixels, int width, int height) {
    if (!data || !pixels || width <= 0 || height <= 0 || size > size_t(INT32_MAX) - BITMAP_FILE_HEADER_BYTES)
        return false;
    BitmapLayout layout;
    if (!bitmap_layout(data, size, &layout) || !indices_in_palette(data, layout)) return false;
    size_t offset = layout.pixel_offset;

    // GDI reads the header and palette as structures: an aligned copy.
    std::vector<uint32_t> header((offset + 3) / 4);
    std::memcpy(header.data(), data, offset);
    const BITMAPINFO* source_info = reinterpret_cast<const BITMAPINFO*>(header.data());
    int source_width = layout.width;
    int source_height = layout.rows;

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
        int lines = StretchDIBits(dc, 0, 0, width, height, 0, 0, source_width, source_height, data + offset,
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
