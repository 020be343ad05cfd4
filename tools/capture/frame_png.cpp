// frame_png.cpp - frames as PNG files, through libpng.
#include "tools/capture/frame_png.h"

#include <png.h>

#include <vector>

// Streams a frame through libpng one row at a time, using a single RGB buffer. A libpng error
// jumps back into encode_png, which frees the structs and returns false; the file stays open for
// the caller to close.
const bool PNG_FRAMES = true;

// libpng's errors end the frame's encoding; the caller reports them once,
// with the reason the write failed.
static void png_error_quietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool encode_png(FILE* file, const uint32_t* pixels, int32_t row_bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_quietly, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so a jump back skips no destructor and the error return still frees it.
    std::vector<uint8_t> row(320 * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, 320, 240, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    // From bytes to 4-byte pixels: 1280 gives 320.
    const int32_t pitch = row_bytes / 4;
    for (int y = 0; y < 240; y++) {
        frame_rgb_row(pixels, pitch, y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
