// kit_check - checks a frame the intro captured from the test asset folder
// (tests/assets/kit), whose tunnel texture, flares and border are black:
//   - rows 140..239 are the logo band, the kit's logo pixel for pixel;
//   - rows 5..139 of the tunnel's columns 10..309 are black but for the
//     scroller, and hold exactly one pair of the kit's text lines, fully
//     shown, with their shadow somewhere, as the scroller draws them from
//     the text picture given.
// The pictures are the .bmp files the build makes of the kit's files
// (embed --picture), so the frame is compared with what was drawn from them.
//
// Usage: kit_check FRAME.ppm LOGO.bmp TEXT.bmp
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/picture_list.h"

namespace {

const int WIDTH = 320, HEIGHT = 240;
const PictureEntry& LOGO = picture_list[PICTURE_LOGO];
const PictureEntry& TEXT = picture_list[PICTURE_TEXT];
const int TEXT_WIDTH = TEXT.width, LINE_ROWS = 23, TEXT_LINES = TEXT.height / LINE_ROWS;
const int TUNNEL_LEFT = 10, TUNNEL_RIGHT = 310, TUNNEL_TOP = 5, TUNNEL_BOTTOM = 140;
const int LINE_ORIGIN[2] = {43 * WIDTH + 30, 74 * WIDTH + 30};

bool read_bytes(const char* path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// An uncompressed bottom-up .bmp of 4 or 24 bits as 0x00RRGGBB pixels, top row first.
bool read_bmp(const char* path, int width, int height, std::vector<uint32_t>* pixels) {
    std::vector<uint8_t> b;
    if (!read_bytes(path, &b) || b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    int bits = int(u32(b, 28) & 0xFFFF);
    if (int(u32(b, 18)) != width || int(u32(b, 22)) != height || (bits != 4 && bits != 24)) return false;
    size_t offset = u32(b, 10), row_bytes = (size_t(width) * bits + 31) / 32 * 4;
    if (offset + row_bytes * height > b.size()) return false;
    pixels->assign(size_t(width) * height, 0);
    for (int y = 0; y < height; y++) {
        const uint8_t* row = &b[offset + row_bytes * size_t(height - 1 - y)];
        for (int x = 0; x < width; x++) {
            uint32_t value;
            if (bits == 24) {
                value = uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
            } else {
                int index = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
                value = u32(b, 54 + size_t(index) * 4) & 0xFFFFFF;
            }
            (*pixels)[size_t(y) * width + x] = value;
        }
    }
    return true;
}

bool read_ppm(const char* path, std::vector<uint32_t>* pixels) {
    std::vector<uint8_t> b;
    static const std::string HEADER = "P6\n320 240\n255\n";
    if (!read_bytes(path, &b) || b.size() != HEADER.size() + WIDTH * HEIGHT * 3 ||
        std::string(b.begin(), b.begin() + long(HEADER.size())) != HEADER)
        return false;
    pixels->resize(WIDTH * HEIGHT);
    for (size_t i = 0; i < pixels->size(); i++) {
        const uint8_t* p = &b[HEADER.size() + i * 3];
        (*pixels)[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

uint32_t average(uint32_t d, uint32_t s) {
    return ((d & 0xFEFEFEu) >> 1) + ((s & 0xFEFEFEu) >> 1) + (d & s & 0x010101u);
}

// Draws a line (picture line `line`, screen line i) at offset shift, as text or shadow.
void draw_line(const std::vector<uint32_t>& text, int line, int i, int dx, int dy, bool shadow,
               std::vector<uint32_t>& screen) {
    int start = line * LINE_ROWS * TEXT_WIDTH;
    int k = 0;
    while (k < 129 && text[size_t(start + k)] != 0) k++;
    int m = k + 1, width = 2 * (TEXT_WIDTH / 2 - m), margin = TEXT_WIDTH - width - m;
    int left = LINE_ORIGIN[i] % WIDTH + margin + dx, top = LINE_ORIGIN[i] / WIDTH + dy;
    for (int r = 0; r < LINE_ROWS; r++)
        for (int c = 0; c < width; c++) {
            int x = left + c, y = top + r;
            if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) continue;
            uint32_t s = text[size_t(start + m + r * TEXT_WIDTH + c)];
            uint32_t& d = screen[size_t(y) * WIDTH + x];
            if (s) d = average(d, shadow ? (s >> 2) & 0x3F3F3Fu : s);
        }
}

bool tunnel_matches(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& expected) {
    for (int y = TUNNEL_TOP; y < TUNNEL_BOTTOM; y++)
        for (int x = TUNNEL_LEFT; x < TUNNEL_RIGHT; x++)
            if (frame[size_t(y) * WIDTH + x] != expected[size_t(y) * WIDTH + x]) return false;
    return true;
}

bool line_blank(const std::vector<uint32_t>& text, int line) {
    int start = line * LINE_ROWS * TEXT_WIDTH;
    int k = 0;
    while (k < 129 && text[size_t(start + k)] != 0) k++;
    for (int i = k + 1; i < LINE_ROWS * TEXT_WIDTH; i++)
        if (text[size_t(start + i)]) return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kit_check FRAME.ppm LOGO.bmp TEXT.bmp\n");
        return 2;
    }
    std::vector<uint32_t> frame, logo, text;
    if (!read_ppm(argv[1], &frame)) return std::fprintf(stderr, "kit_check: %s is no 320 x 240 PPM frame\n", argv[1]), 1;
    if (!read_bmp(argv[2], LOGO.width, LOGO.height, &logo))
        return std::fprintf(stderr, "kit_check: %s is no %d x %d logo\n", argv[2], LOGO.width, LOGO.height), 1;
    if (!read_bmp(argv[3], TEXT.width, TEXT.height, &text))
        return std::fprintf(stderr, "kit_check: %s is no %d x %d text picture\n", argv[3], TEXT.width, TEXT.height), 1;

    int wrong = 0;
    for (int i = 0; i < LOGO.width * LOGO.height; i++) wrong += frame[size_t(140 * WIDTH + i)] != logo[size_t(i)];
    if (wrong) {
        std::fprintf(stderr, "kit_check: %d pixels of the logo band differ from the logo\n", wrong);
        return 1;
    }
    // Each pair with text, both lines shown, the shadow anywhere near.
    for (int pair = 0; pair < TEXT_LINES / 2; pair++) {
        if (line_blank(text, 2 * pair) && line_blank(text, 2 * pair + 1)) continue;
        for (int dy = -24; dy <= 24; dy++)
            for (int dx = -48; dx <= 48; dx++) {
                std::vector<uint32_t> expected(WIDTH * HEIGHT, 0);
                for (int i = 0; i < 2; i++) draw_line(text, 2 * pair + i, i, dx, dy, true, expected);
                for (int i = 0; i < 2; i++) draw_line(text, 2 * pair + i, i, 0, 0, false, expected);
                if (tunnel_matches(frame, expected)) {
                    std::printf("kit_check: the logo band, and text lines %d and %d with their shadow %+d, %+d\n",
                                2 * pair + 1, 2 * pair + 2, dx, dy);
                    return 0;
                }
            }
    }
    std::fprintf(stderr, "kit_check: the tunnel's rows show no pair of the text picture's lines as the scroller "
                         "draws them\n");
    return 1;
}
