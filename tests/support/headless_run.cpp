// headless_run.cpp - shared set-up for tests that run the real intro headless.
#include "tests/support/headless_run.h"

#include "display/picture_list.h"

// Gives the intro generated pictures in place of its real ones, so that a run needs no artwork.
// fresh_machine_with_stand_ins resets the platform first, then builds a 24-bit bitmap in the size
// listed for each picture and installs it under that picture's resource name. Tests add their own
// overrides and script_at events afterwards.
std::vector<uint8_t> make_bitmap24(int width, int height, uint32_t (*color)(int x, int y)) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
    size_t row_bytes = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bytes(40 + row_bytes * height, 0);
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; i++) bytes[at + i] = uint8_t(value >> (8 * i));
    };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height));
    bytes[12] = 1;  // planes
    bytes[14] = 24; // bits per pixel
    for (int y = 0; y < height; y++) {
        uint8_t* row = &bytes[40 + row_bytes * (height - 1 - y)]; // bottom-up
        for (int x = 0; x < width; x++) {
            uint32_t c = color(x, y);
            row[x * 3 + 0] = uint8_t(c);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    return bytes;
}

// The 0x010101 keeps every channel above zero, so no pixel is black; x = 4 and x = 5 both give 5.
uint32_t stand_in_color(int x, int y) { return 0x010101u | (uint32_t(x & 0xFF) << 8) | (uint32_t(y & 0xFF) << 16); }

void fresh_machine_with_stand_ins(uint32_t start_ms) {
    headless_reset(start_ms);
    for (const PictureEntry& picture : picture_list) {
        std::vector<uint8_t> bytes = make_bitmap24(picture.width, picture.height, stand_in_color);
        headless_override_resource(picture.resource, bytes.data(), bytes.size());
    }
}

void script_at(uint32_t flips, int what, uint32_t value) { headless_script({flips, what, value}); }
