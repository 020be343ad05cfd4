// picture_fuzz.cpp - feeds arbitrary bytes to the headless backend's picture
// decoder, the other decoder of outside bytes the tools use. The first byte
// picks the size the picture is decoded to (one of the intro's seven, or a
// small odd one that makes the decoder stretch); the rest is the bitmap.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace {
struct Size {
    int width, height;
};
const Size sizes[] = {{256, 256}, {320, 100}, {166, 65}, {260, 736}, {320, 140}, {320, 240}, {170, 8}, {7, 5}};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Size& target = sizes[data[0] % (sizeof sizes / sizeof sizes[0])];
    static std::vector<uint32_t> pixels;
    pixels.assign(size_t(target.width) * size_t(target.height), 0);
    platform_decode_picture(data + 1, size - 1, pixels.data(), target.width, target.height);
    return 0;
}
