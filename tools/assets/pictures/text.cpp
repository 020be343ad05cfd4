// text.cpp - TEXT, 260 x 736, 4 bits: the scroller's 32 pre-rendered lines of
// 23 pixel rows, grey anti-aliased text on exact black in the 16 grey levels
// of the palette, each letter ringed by a halo of the darkest grey.
//
// Each line's first pixel row starts at x = 0 with a marker: k non-black
// pixels, then a black one. The scroller draws columns m .. 259 - m of the
// line (m = k + 1), so the marker is computed here from the line's inked
// width: m is as large as it can be with the ink centred inside those
// columns, which keeps reveal and wipe no longer than the words need. Blank
// lines get the longest marker used, 100, and so a short quiet pass.
#include <cstdio>

#include "tools/assets/pictures/pictures.h"

namespace {

const int WIDTH = 260, LINE_ROWS = 23, LINES = 32;
const int BASELINE = 16;       // inside the line's 23 rows
const int LONGEST_MARKER = 100; // the scroller's scan of the marker stops well before 129
const int WIDEST_LINE = 258;
const uint8_t MARKER_GREY = 15;

// Lines 0 and 1 stay blank: the intro opens with a quiet pause.
const char* const lines[LINES] = {
    "",
    "",
    "BRONTAVEL / QUORIMANTH",
    "a real-time intro",
    "Every pixel is drawn live",
    "320 x 240, 32 bits deep",
    "Ahead: a tunnel of steel",
    "turning as it rushes on",
    "Three lens flares drift",
    "along a looping path",
    "These words come in pairs,",
    "their shadow chasing a flare",
    "The music is a tracker song",
    "played by our own player",
    "mixed in floating point,",
    "16-bit stereo at 44100 Hz",
    "Now it is your turn:",
    "take the controls!",
    "Left and Right arrows",
    "spin the tunnel either way",
    "Up and Down arrows",
    "speed it up or turn it back",
    "Space shows the frame rate",
    "in the top-left corner",
    "Escape ends the show",
    "as a circle opens wide",
    "No files, no installer:",
    "all of it lives in one program",
    "Thank you for watching",
    "and for listening",
    "The words begin again...",
    "stay as long as you like",
};

} // namespace

bool make_text(const std::string& folder) {
    Font font;
    if (!font_open(&font, "DejaVuSans-Bold.ttf", 15)) return false;

    std::vector<uint8_t> indices(size_t(WIDTH) * LINE_ROWS * LINES, 0);
    bool ok = true;
    for (int line = 0; line < LINES && ok; line++) {
        // Render well inside a wider strip to find the ink's true extent.
        const int margin = 16;
        Mask glyphs = make_mask(WIDTH * 2, LINE_ROWS);
        font_draw(font, glyphs, margin, BASELINE, lines[line]);
        // A one-pixel halo of the darkest grey around the letters: blended half and half
        // it halves the brightness behind them, so the words read over any
        // part of the tunnel.
        Mask halo = dilate(glyphs, 1);
        Mask strip = glyphs;
        for (size_t i = 0; i < strip.values.size(); i++)
            if (halo.values[i] > 0.3f && strip.values[i] < 1.0f / 15.0f) strip.values[i] = 1.0f / 15.0f;
        int ink_left = -1, ink_right = -1;
        for (int x = 0; x < strip.width; x++)
            for (int y = 0; y < LINE_ROWS; y++)
                if (int(at(strip, x, y) * 15.0f + 0.5f) > 0) {
                    if (ink_left < 0) ink_left = x;
                    ink_right = x;
                }
        int ink = ink_left < 0 ? 0 : ink_right - ink_left + 1;
        if (ink > WIDEST_LINE) {
            std::fprintf(stderr, "gen_pictures: text line %d is %d pixels wide, more than %d\n", line, ink, WIDEST_LINE);
            ok = false;
            break;
        }
        int m = (WIDTH - ink) / 2;
        if (m > LONGEST_MARKER + 1) m = LONGEST_MARKER + 1;
        if (m < 1) m = 1;
        int left = m + (WIDTH - 2 * m - ink) / 2; // where the ink's first column lands

        uint8_t* rows = &indices[size_t(line) * LINE_ROWS * WIDTH];
        for (int y = 0; y < LINE_ROWS; y++)
            for (int x = 0; x < WIDTH; x++) {
                int sx = x - left + ink_left;
                if (ink == 0 || sx < 0 || sx >= strip.width) continue;
                rows[y * WIDTH + x] = uint8_t(int(at(strip, sx, y) * 15.0f + 0.5f));
            }
        for (int x = 0; x < m - 1; x++) rows[x] = MARKER_GREY;
        rows[m - 1] = 0;
    }
    font_close(&font);
    if (!ok) return false;

    std::vector<uint32_t> palette(16);
    for (uint32_t i = 0; i < 16; i++) palette[i] = (i * 17) * 0x010101u;
    return write_bmp4(folder + "/text.bmp", WIDTH, LINE_ROWS * LINES, indices, palette);
}
