// frame_png.h - one 320 x 240 frame as an RGB PNG file. The writer is linked
// in where libpng is there (png_frames.cpp); without it (the Windows build)
// PNG_FRAMES is false and PPM is the only frame format.
#pragma once

#include <cstdint>
#include <cstdio>

extern const bool PNG_FRAMES;

// Encodes the frame (rows row_bytes apart, pixels 0x00RRGGBB) into an open
// file; false when libpng or the write failed.
bool encode_png(FILE* file, const uint32_t* pixels, int32_t row_bytes);
