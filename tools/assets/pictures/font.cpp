// font.cpp - text for the pictures, rendered with FreeType from the DejaVu
// fonts. Kerning is left out so a line's width is the plain sum of advances.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

#include "tools/assets/pictures/pictures.h"

std::string font_folder = "/usr/share/fonts/truetype/dejavu";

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
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_size)) != 0) {
        std::fprintf(stderr, "gen_pictures: the font %s has no size %d\n", full.c_str(), pixel_size);
        FT_Done_Face(face);
        return false;
    }
    font->face = face;
    return true;
}

void font_close(Font* font) {
    if (font->face) FT_Done_Face(static_cast<FT_Face>(font->face));
    font->face = nullptr;
}

// Text is plain ASCII here; each byte is one character.
void font_draw(const Font& font, Mask& mask, int x, int baseline, const std::string& text, bool mono,
               int extra_spacing) {
    FT_Face face = static_cast<FT_Face>(font.face);
    int pen = x;
    for (unsigned char ch : text) {
        FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Char(face, ch, flags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; row++)
            for (unsigned col = 0; col < bitmap.width; col++) {
                float coverage;
                const unsigned char* line = bitmap.buffer + int(row) * bitmap.pitch;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    coverage = ((line[col >> 3] >> (7 - (col & 7))) & 1) ? 1.0f : 0.0f;
                else
                    coverage = float(line[col]) / 255.0f;
                int px = pen + slot->bitmap_left + int(col);
                int py = baseline - slot->bitmap_top + int(row);
                if (px < 0 || py < 0 || px >= mask.width || py >= mask.height) continue;
                float& v = at(mask, px, py);
                v = clamp01(v + coverage);
            }
        pen += int(slot->advance.x >> 6) + extra_spacing;
    }
}

int font_measure(const Font& font, const std::string& text, bool mono, int extra_spacing) {
    FT_Face face = static_cast<FT_Face>(font.face);
    int width = 0;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL) != 0) continue;
        width += int(face->glyph->advance.x >> 6) + extra_spacing;
    }
    return width;
}

int font_ascender(const Font& font) {
    FT_Face face = static_cast<FT_Face>(font.face);
    return int(face->size->metrics.ascender >> 6);
}
