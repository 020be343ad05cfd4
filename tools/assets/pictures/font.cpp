// font.cpp - text for the pictures, rendered with FreeType from the DejaVu
// fonts. Kerning is left out so a line's width is the plain sum of advances.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

#include "tools/assets/pictures/pictures.h"

// Text is decoded from UTF-8 into code points, and FreeType renders each as a glyph whose coverage
// is added to a Mask. Measuring walks the same code points and sums the same kind of advances, so
// a caller can place a line before drawing it. One library handle serves all fonts: fonts_start()
// comes before font_open(), and font_close() before fonts_stop(), because FT_Done_FreeType also
// frees faces still open. The folder is read at each font_open(), so a change affects only fonts
// opened later.
std::string font_folder = "/usr/share/fonts/truetype/dejavu";

// Null while FreeType is not running, which makes repeated starts and stops harmless.
static FT_Library library = nullptr;

bool fonts_start() {
    if (library) return true;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "gen_pictures: FreeType cannot start\n");
        return false;
    }
    return true;
}

void fonts_stop() {
    if (library) FT_Done_FreeType(library);
    library = nullptr;
}

bool font_open(Font* font, const std::string& path, int pixel_size) {
    std::string full = font_folder + "/" + path;
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, full.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "gen_pictures: cannot open the font %s\n", full.c_str());
        return false;
    }
    // A width of 0 means the same as the height.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_size)) != 0) {
        std::fprintf(stderr, "gen_pictures: the font %s has no size %d\n", full.c_str(), pixel_size);
        FT_Done_Face(face);
        return false;
    }
    // Set only on success; from here the Font owns the face until font_close(). On failure *font
    // is left untouched.
    font->face = face;
    return true;
}

void font_close(Font* font) {
    if (font->face) FT_Done_Face(static_cast<FT_Face>(font->face));
    font->face = nullptr;
}

// The code points of UTF-8 text; a byte that starts no valid sequence
// stands for itself (text_fault refuses such text before it is drawn).
static std::vector<uint32_t> code_points(const std::string& text) {
    std::vector<uint32_t> points;
    size_t i = 0;
    while (i < text.size()) {
        uint32_t point = 0;
        size_t length = utf8_sequence(text, i, &point);
        if (length == 0) {
            // Taking one byte keeps the loop moving past invalid input.
            point = uint8_t(text[i]);
            length = 1;
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

// Returns the sequence's length in bytes, or 0 if it is invalid or cut short; *point is written
// only on success.
size_t utf8_sequence(const std::string& text, size_t at, uint32_t* point) {
    // The cast matters because char may be signed, which would break the shifts below.
    auto byte = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
    uint8_t first = byte(at);
    size_t length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    // Strips the length marker from the first byte: for C3 A4 it leaves 3, and the loop makes (3
    // << 6) | 0x24 = 0xE4.
    uint32_t value = length == 1 ? first : first & (0x7F >> length);
    for (size_t k = 1; k < length; k++) {
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode's end are not UTF-8.
    static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80, for example, decodes to 0, below the 0x80 that two bytes must reach, and is refused.
    if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *point = value;
    return length;
}

// The point is not checked, so it must be a valid one. 0x20AC takes the three-byte branch and
// gives E2 82 AC.
std::string utf8_encode(uint32_t point) {
    std::string out;
    if (point < 0x80) {
        out += char(point);
    } else if (point < 0x800) {
        out += char(0xC0 | (point >> 6));
        out += char(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += char(0xE0 | (point >> 12));
        out += char(0x80 | ((point >> 6) & 0x3F));
        out += char(0x80 | (point & 0x3F));
    } else {
        out += char(0xF0 | (point >> 18));
        out += char(0x80 | ((point >> 12) & 0x3F));
        out += char(0x80 | ((point >> 6) & 0x3F));
        out += char(0x80 | (point & 0x3F));
    }
    return out;
}

std::string text_fault(const std::string& text) {
    // The column counts characters from 1, not bytes, while i steps by whole sequences.
    for (size_t i = 0, column = 1; i < text.size(); column++) {
        uint32_t point = 0;
        size_t length = utf8_sequence(text, i, &point);
        if (length == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", unsigned(uint8_t(text[i])));
            return "not UTF-8 text: the byte " + std::string(hex) + " at character " + std::to_string(column);
        }
        i += length;
    }
    return "";
}

// Glyph index 0 is the font's missing-glyph slot. The first code point that maps to it is
// returned, or 0 if there is none.
uint32_t font_missing(const Font& font, const std::string& text) {
    FT_Face face = static_cast<FT_Face>(font.face);
    for (uint32_t point : code_points(text))
        if (FT_Get_Char_Index(face, FT_ULong(point)) == 0) return point;
    return 0;
}

// Text is UTF-8; each code point is one character (ASCII text, one a byte).
void font_draw(const Font& font, Mask& mask, int x, int baseline, const std::string& text, bool mono,
               int extra_spacing) {
    FT_Face face = static_cast<FT_Face>(font.face);
    int pen = x;
    for (uint32_t ch : code_points(text)) {
        FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        // A glyph that fails to load adds neither ink nor advance; font_measure() skips failures
        // the same way.
        if (FT_Load_Char(face, ch, flags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; row++)
            for (unsigned col = 0; col < bitmap.width; col++) {
                float coverage;
                // The pitch is the signed byte distance between rows and may include padding, so
                // it cannot be replaced by the width.
                const unsigned char* line = bitmap.buffer + int(row) * bitmap.pitch;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    coverage = ((line[col >> 3] >> (7 - (col & 7))) & 1) ? 1.0f : 0.0f;
                else
                    coverage = float(line[col]) / 255.0f;
                int px = pen + slot->bitmap_left + int(col);
                // bitmap_top counts upwards from the baseline, while y grows downwards.
                int py = baseline - slot->bitmap_top + int(row);
                if (px < 0 || py < 0 || px >= mask.width || py >= mask.height) continue;
                float& v = at(mask, px, py);
                // Adding lets touching glyphs join, and the clamp keeps overlaps at full coverage.
                v = clamp01(v + coverage);
            }
        // Advances come in 1/64 pixel: 640 >> 6 is 10 pixels.
        pen += int(slot->advance.x >> 6) + extra_spacing;
    }
}

int font_measure(const Font& font, const std::string& text, bool mono, int extra_spacing) {
    FT_Face face = static_cast<FT_Face>(font.face);
    int width = 0;
    for (uint32_t ch : code_points(text)) {
        // Loads without rendering, since only the advance is needed. The mono choice and spacing
        // must match those of font_draw(), because hinting can change advances.
        if (FT_Load_Char(face, ch, mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL) != 0) continue;
        // The extra spacing is added after the last character too, as the pen does in font_draw().
        width += int(face->glyph->advance.x >> 6) + extra_spacing;
    }
    return width;
}

int font_ascender(const Font& font) {
    FT_Face face = static_cast<FT_Face>(font.face);
    // Also in 1/64 pixel, for the size set in font_open().
    return int(face->size->metrics.ascender >> 6);
}
