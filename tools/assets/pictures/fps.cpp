// fps.cpp - FPS, 170 x 8, 4 bits: the frame-rate label and the digit glyphs.
//
// Columns 0..35 hold "FPS:", 36..39 are black, 40..69 are the three digit
// slots (black: the overlay composes them), and digit d sits in columns
// 70 + 10d .. 79 + 10d. Letters are hard-edged white with a one-pixel outline
// of dark grey (10, 10, 10), which is not black and so stays visible over
// any background; everything else is exact black (transparent).
#include <cstdio>

#include "tools/assets/pictures/pictures.h"

namespace {

const int WIDTH = picture_list[PICTURE_FPS].width, HEIGHT = picture_list[PICTURE_FPS].height;
const int LABEL_WIDTH = 36, GLYPHS_LEFT = 70, CELL = 10;
enum { BLACK = 0, OUTLINE = 1, WHITE = 2 };

// The hard-edged body of the text inside a box of the given width, after one
// column for the outline (or centred), its baseline below the last body row.
bool draw_body(const Font& font, const std::string& text, int left, int width, bool centred, Mask& body) {
    int spacing = centred ? 0 : 1; // the label's letters get a column between their outlines
    int text_width = font_measure(font, text, true, spacing);
    int pen = centred ? left + (width - text_width + 1) / 2 : left + 1;
    Mask mask = make_mask(WIDTH, HEIGHT);
    font_draw(font, mask, pen, HEIGHT - 1, text, true, spacing);
    // The body must leave room for its outline inside the box and the picture.
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            if (at(mask, x, y) < 0.5f) continue;
            if (y < 1 || y > HEIGHT - 2 || x < left + 1 || x > left + width - 2) {
                std::fprintf(stderr, "gen_pictures: the FPS glyphs \"%s\" do not fit their %d-pixel box\n", text.c_str(), width);
                return false;
            }
            at(body, x, y) = 1.0f;
        }
    return true;
}

} // namespace

bool make_fps(const std::string& folder) {
    Font font;
    if (!font_open(&font, "DejaVuSans-Bold.ttf", 8)) return false;
    Mask body = make_mask(WIDTH, HEIGHT);
    bool ok = draw_body(font, "FPS:", 0, LABEL_WIDTH, false, body);
    for (int d = 0; d < 10 && ok; d++) ok = draw_body(font, std::string(1, char('0' + d)), GLYPHS_LEFT + CELL * d, CELL, true, body);
    font_close(&font);
    if (!ok) return false;

    std::vector<uint8_t> indices(size_t(WIDTH) * HEIGHT, BLACK);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            if (at(body, x, y) > 0.5f) {
                indices[size_t(y) * WIDTH + x] = WHITE;
                continue;
            }
            // Outline: any body pixel among the eight neighbours.
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    if (mask_at(body, x + dx, y + dy) > 0.5f) indices[size_t(y) * WIDTH + x] = OUTLINE;
        }
    std::vector<uint32_t> palette(16, 0);
    palette[OUTLINE] = 0x0A0A0A;
    palette[WHITE] = 0xFFFFFF;
    return write_bmp4(folder + "/fps.bmp", WIDTH, HEIGHT, indices, palette);
}
