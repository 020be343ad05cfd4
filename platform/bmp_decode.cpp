// bmp_decode.cpp - decodes a bitmap resource into packed 32-bit pixels with
// SDL's BMP decoder (both backends; it needs no video).
//
// A bitmap resource is a BMP file less its 14-byte file header: a 40-byte (or
// longer) info header, the palette for 1, 4 and 8 bits per pixel, and the
// rows. The file header is put back in front, SDL decodes from memory, the
// result is converted to ARGB8888 and, when its size differs from the
// picture's, stretched to it (nearest neighbour). The top byte of every pixel
// is cleared: the picture's own rules fill it in later.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"

enum { FILE_HEADER_BYTES = 14, INFO_HEADER_BYTES = 40, LARGEST_SIDE = 16384 };

static uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
static uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
static void write_u32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(value >> (8 * i));
}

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

bool platform_decode_picture(const uint8_t* data, size_t size, uint32_t* pixels, int width, int height) {
    if (!data || !pixels || width <= 0 || height <= 0 || size > size_t(INT32_MAX) - FILE_HEADER_BYTES) return false;
    size_t offset = pixel_data_offset(data, size);
    if (offset == 0) return false;

    std::vector<uint8_t> file(FILE_HEADER_BYTES + size);
    file[0] = 'B';
    file[1] = 'M';
    write_u32(&file[2], uint32_t(file.size()));
    write_u32(&file[10], uint32_t(FILE_HEADER_BYTES + offset));
    std::memcpy(&file[FILE_HEADER_BYTES], data, size);

    SDL_RWops* stream = SDL_RWFromConstMem(file.data(), int(file.size()));
    if (!stream) return false;
    SDL_Surface* decoded = SDL_LoadBMP_RW(stream, 1);
    if (!decoded) return false;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!converted) return false;

    bool ok = true;
    if (converted->w == width && converted->h == height) {
        for (int y = 0; y < height; y++)
            std::memcpy(pixels + size_t(y) * width, static_cast<const uint8_t*>(converted->pixels) + size_t(y) * converted->pitch,
                        size_t(width) * 4);
    } else {
        // Stretch straight into the picture's memory, copying (not blending).
        SDL_Surface* target =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        ok = target && SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_NONE) == 0 &&
             SDL_BlitScaled(converted, nullptr, target, nullptr) == 0;
        if (target) SDL_FreeSurface(target);
    }
    SDL_FreeSurface(converted);
    if (!ok) return false;
    for (size_t i = 0, count = size_t(width) * size_t(height); i < count; i++) pixels[i] &= 0x00FFFFFFu;
    return true;
}
