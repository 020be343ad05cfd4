// back_buffer.h - a back buffer for calling a drawing pass directly: 240 rows
// of `pitch` pixels and a guard area behind the last row, every pixel one
// value. While it lives it is the locked back buffer the passes draw into
// (back_pixels, screen_pitch and the two text line origins that follow from
// the pitch, as the display sets them); then what was there is put back.
// The passes' pictures are stood in for by PictureMemory (picture_memory.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/display.h"
#include "intro/intro.h"

struct BackBuffer {
    enum { GUARD = 64 }; // pixels behind the last row: a pass that overruns its rows writes there

    int32_t pitch = 0;
    std::vector<uint32_t> pixels;

    BackBuffer(int32_t row_pixels, uint32_t value) { reset(row_pixels, value); }
    ~BackBuffer() {
        back_pixels = saved_back;
        screen_pitch = saved_pitch;
        text_line1_origin = saved_line1;
        text_line2_origin = saved_line2;
    }

    // A fresh buffer with rows of row_pixels pixels, all of them `value`.
    void reset(int32_t row_pixels, uint32_t value) {
        pitch = row_pixels;
        pixels.assign(size_t(row_pixels) * SCREEN_HEIGHT + GUARD, value);
        screen_pitch = pitch;
        text_line1_origin = 43 * pitch + 30;
        text_line2_origin = 74 * pitch + 30;
        back_pixels = pixels.data();
    }
    void fill(uint32_t value) { std::fill(pixels.begin(), pixels.end(), value); }
    uint32_t& at(int x, int y) { return pixels[size_t(y) * pitch + x]; }
    // True when nothing was written behind the last row.
    bool guard_is(uint32_t value) const {
        return std::all_of(pixels.end() - GUARD, pixels.end(), [value](uint32_t p) { return p == value; });
    }

    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // What the test found, put back at its end.
    uint32_t* saved_back = back_pixels;
    int32_t saved_pitch = screen_pitch;
    int32_t saved_line1 = text_line1_origin;
    int32_t saved_line2 = text_line2_origin;
};
