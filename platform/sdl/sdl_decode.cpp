// sdl_decode.cpp - decodes a bitmap resource into packed 32-bit pixels with
// SDL's BMP decoder, for the SDL backend and the headless one on Linux (it
// needs no video).
//
// A bitmap resource is a BMP file less its 14-byte file header; its header is
// checked first (platform/common/bitmap_header.h). The file header is put
// back in front, SDL decodes from memory, the result is converted to ARGB8888
// and, when its size differs from the picture's, stretched to it (nearest
// neighbour). The top byte of every pixel is cleared: the picture's own rules
// fill it in later.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/common/bitmap_header.h"
#include "platform/platform.h"

static void write_u32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(value >> (8 * i));
}

bool platform_decode_picture(const uint8_t* data, size_t size, uint32_t* pixels, int width, int height) {
    if (!data || !pixels || width <= 0 || height <= 0 || size > size_t(INT32_MAX) - BITMAP_FILE_HEADER_BYTES)
        return false;
    BitmapLayout layout;
    if (!bitmap_layout(data, size, &layout)) return false;

    std::vector<uint8_t> file(BITMAP_FILE_HEADER_BYTES + size);
    file[0] = 'B';
    file[1] = 'M';
    write_u32(&file[2], uint32_t(file.size()));
    write_u32(&file[10], uint32_t(BITMAP_FILE_HEADER_BYTES + layout.pixel_offset));
    std::memcpy(&file[BITMAP_FILE_HEADER_BYTES], data, size);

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
