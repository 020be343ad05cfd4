// text.cpp - TEXT, 260 x 736, 4 bits: the scroller's 32 pre-rendered lines of
// 23 pixel rows, grey anti-aliased text on exact black in the 16 grey levels
// of the palette, each letter ringed by a halo of the darkest grey. The lines
// come from a UTF-8 text file (assets/scroller.txt), one scroller line a
// line; the build draws the picture from it.
//
// Each line's first pixel row starts at x = 0 with a marker: k non-black
// pixels, then a black one. The scroller draws columns m .. 259 - m of the
// line (m = k + 1), so the marker is computed here from the line's inked
// width: m is as large as it can be with the ink centred inside those
// columns, which keeps reveal and wipe no longer than the words need. Blank
// lines get the longest marker used, 100, and so a short quiet pass.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/assets/pictures/pictures.h"

namespace {

const int WIDTH = picture_list[PICTURE_TEXT].width, LINE_ROWS = 23;
static_assert(picture_list[PICTURE_TEXT].height == TEXT_LINES * LINE_ROWS, "the text picture is its lines");
const int BASELINE = 16;       // inside the line's 23 rows
const int LONGEST_MARKER = 100; // the scroller's scan of the marker stops well before 129
const int WIDEST_LINE = 258;
const uint8_t MARKER_GREY = 15;

// The file's lines, without their line ends (LF or CR LF); trailing empty
// lines are dropped, as a last newline or two says nothing. False after a
// message naming the file and line.
bool read_lines(const std::string& path, std::vector<std::string>* lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
        return false;
    }
    // A UTF-8 byte order mark some editors write is not part of the text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    lines->clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        start = end + 1;
    }
    while (!lines->empty() && lines->back().empty()) lines->pop_back();
    return true;
}

} // namespace

bool draw_text_picture(const std::string& path, std::vector<uint8_t>* bmp_file) {
    std::vector<std::string> lines;
    if (!read_lines(path, &lines)) return false;
    if (lines.size() > size_t(TEXT_LINES)) {
        std::fprintf(stderr, "%s:%d: %zu lines; the scroller shows %d (16 pairs), so no more than that\n",
                     path.c_str(), TEXT_LINES + 1, lines.size(), TEXT_LINES);
        return false;
    }
    lines.resize(TEXT_LINES);
    // Every line's fault is named, not only the first.
    bool readable = true;
    std::vector<bool> drawable(TEXT_LINES, true);
    for (int line = 0; line < TEXT_LINES; line++) {
        const std::string& text = lines[size_t(line)];
        std::string fault = text_fault(text);
        if (!fault.empty()) {
            std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line + 1, fault.c_str());
        } else if (text.find('\t') != std::string::npos) {
            // The column in characters: UTF-8 continuation bytes are not counted.
            size_t column = 1;
            for (size_t i = 0; i < text.find('\t'); i++) column += (uint8_t(text[i]) & 0xC0) != 0x80;
            std::fprintf(stderr, "%s:%d: a tab (column %zu); the scroller's lines are centred and take no tabs: "
                         "use spaces instead\n", path.c_str(), line + 1, column);
        } else {
            continue;
        }
        readable = false;
        drawable[size_t(line)] = false;
    }

    Font font;
    if (!font_open(&font, "DejaVuSans-Bold.ttf", 15)) return false;
    for (int line = 0; line < TEXT_LINES; line++) {
        uint32_t missing = drawable[size_t(line)] ? font_missing(font, lines[size_t(line)]) : 0;
        if (missing) {
            std::fprintf(stderr, "%s:%d: the scroller's font has no character U+%04X ('%s'): leave it out or "
                         "spell it otherwise\n", path.c_str(), line + 1, unsigned(missing),
                         utf8_encode(missing).c_str());
            readable = false;
            drawable[size_t(line)] = false;
        }
    }

    std::vector<uint8_t> indices(size_t(WIDTH) * LINE_ROWS * TEXT_LINES, 0);
    bool ok = readable;
    for (int line = 0; line < TEXT_LINES; line++) {
        if (!drawable[size_t(line)]) continue;
        // Render well inside a wider strip to find the ink's true extent.
        const int margin = 16;
        // A line too wide still fits the strip, so its width is measured whole.
        int strip_width = std::max(WIDTH * 2, font_measure(font, lines[size_t(line)]) + 4 * margin);
        Mask glyphs = make_mask(strip_width, LINE_ROWS);
        font_draw(font, glyphs, margin, BASELINE, lines[size_t(line)]);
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
            std::fprintf(stderr, "%s:%d: the line is %d pixels wide, %d more than the %d the text area holds\n",
                         path.c_str(), line + 1, ink, ink - WIDEST_LINE, WIDEST_LINE);
            ok = false;
            continue;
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
    *bmp_file = bmp4_bytes(WIDTH, LINE_ROWS * TEXT_LINES, indices, palette);
    return true;
}
