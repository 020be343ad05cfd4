// png_read.cpp - a picture of the assets saved as PNG, turned into the 24-bit
// .bmp file the intro's decoders take. libpng's simplified reader brings
// every 8-bit kind (RGB, RGBA, palette, grey, with or without transparency)
// to RGBA; alpha below half becomes exact black, which the intro treats as
// transparent where it draws one picture over another, and alpha from half
// up keeps the colour as it is.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/assets/pictures/pictures.h"

// Larger pictures are refused before their pixels are read.
static const uint32_t LARGEST_SIDE = 4096;

static void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

std::string png_to_bmp(const std::string& path, std::vector<uint8_t>* bmp_file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the file";
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return "cannot read the file";
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return "not a PNG file (its signature is missing)";

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::string("a damaged PNG file: ") + image.message;
    if (image.width > LARGEST_SIDE || image.height > LARGEST_SIDE) {
        png_image_free(&image);
        return std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels, larger than any picture";
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::string message = std::string("a damaged PNG file: ") + image.message;
        png_image_free(&image);
        return message;
    }
    int width = int(image.width), height = int(image.height);
    png_image_free(&image);

    size_t row_bytes = (size_t(width) * 3 + 3) / 4 * 4;
    uint32_t image_bytes = uint32_t(row_bytes * size_t(height));
    std::vector<uint8_t>& out = *bmp_file;
    out.clear();
    out.push_back('B');
    out.push_back('M');
    put32(out, 14 + 40 + image_bytes);
    put32(out, 0);
    put32(out, 14 + 40);
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height)); // bottom-up
    put32(out, 1 | (24u << 16));  // one plane, 24 bits
    put32(out, 0);                // no compression
    put32(out, image_bytes);
    put32(out, 2835); // 72 dots per inch
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; y--) {
        const uint8_t* pixel = &rgba[size_t(y) * size_t(width) * 4];
        size_t start = out.size();
        for (int x = 0; x < width; x++, pixel += 4) {
            bool shown = pixel[3] >= 128;
            out.push_back(shown ? pixel[2] : 0);
            out.push_back(shown ? pixel[1] : 0);
            out.push_back(shown ? pixel[0] : 0);
        }
        out.resize(start + row_bytes, 0);
    }
    return "";
}
