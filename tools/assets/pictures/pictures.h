// pictures.h - the shared pieces of the picture generator: a floating-point
// colour canvas, tileable noise, text through FreeType, the BMP writers with
// their palette quantizer, and one draw function per picture.
//
// Everything is deterministic: no clock, no random seed from outside, no
// threads; the same program on the same fonts writes the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/picture_list.h"

struct Rgb {
    float r, g, b;
};

// A picture in floating point, channels 0..1 (values outside are clamped when written).
struct Canvas {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // (x, y) at y * width + x, top row first
};

// A coverage mask, 0..1 per pixel.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> values;
};

Canvas make_canvas(int width, int height, Rgb fill);
Mask make_mask(int width, int height);
Rgb& at(Canvas& canvas, int x, int y);
float& at(Mask& mask, int x, int y);
float mask_at(const Mask& mask, int x, int y); // 0 outside the mask

Rgb rgb(float r, float g, float b);
Rgb rgb8(int r, int g, int b); // from 0..255
Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb a, float k);
Rgb add(Rgb a, Rgb b);
float clamp01(float v);
float smoothstep(float edge0, float edge1, float x);
// Blends colour over the pixel with the given opacity (0..1); outside is ignored.
void blend(Canvas& canvas, int x, int y, Rgb color, float alpha);

// Box blur of a mask, the given radius, repeated (three passes approach a Gaussian).
Mask blur(const Mask& mask, int radius, int passes);
// Grows a mask: each pixel takes the largest value within the given radius (a disc).
Mask dilate(const Mask& mask, int radius);
// Places src into a mask of the given size with its top-left at (dx, dy).
Mask shifted(const Mask& src, int width, int height, int dx, int dy);

// Deterministic hash of integers to 0..1.
float hash01(int32_t x, int32_t y, int32_t seed);
// Value noise with smooth interpolation, repeating every period cells both
// ways; the cell is cell_size pixels. Result 0..1.
float tile_noise(float x, float y, int cell_size, int period, int32_t seed);
// Sum of octaves of tile_noise over a picture repeating every `size` pixels.
float tile_fbm(float x, float y, int size, int first_cell, int octaves, int32_t seed);

// Text through FreeType.
struct Font {
    void* face = nullptr; // FT_Face
};
bool font_open(Font* font, const std::string& path, int pixel_size);
void font_close(Font* font);
// Renders text with its pen starting at x, its baseline at y, into the mask
// (anti-aliased, or hard-edged when mono). Adds coverage (saturating).
void font_draw(const Font& font, Mask& mask, int x, int baseline, const std::string& text, bool mono = false,
               int extra_spacing = 0);
// The advance width of the text in pixels, as font_draw would place it.
int font_measure(const Font& font, const std::string& text, bool mono = false, int extra_spacing = 0);
// The font's ascender in pixels (top of tall letters above the baseline).
int font_ascender(const Font& font);
// The first code point of the text the font has no glyph for, or 0.
uint32_t font_missing(const Font& font, const std::string& text);
bool fonts_start();
void fonts_stop();
// UTF-8: the length of the valid sequence at byte `at` (its code point in
// *point), or 0 where none starts; a code point's bytes; and why a text is
// not UTF-8, or "" when it is.
size_t utf8_sequence(const std::string& text, size_t at, uint32_t* point);
std::string utf8_encode(uint32_t point);
std::string text_fault(const std::string& text);
// Where the DejaVu fonts are (set from the command line).
extern std::string font_folder;

// BMP files: 14-byte file header, 40-byte info header, no compression,
// bottom-up rows padded to 4 bytes. Colours here are 0xRRGGBB.
//
// 8 bits: a palette of 256 built from the picture (median cut, refined). With
// keep_black, entry 0 is (0, 0, 0) and holds exactly the pixels that are black
// in the canvas, and no other entry is black.
bool write_bmp8(const std::string& path, const Canvas& canvas, bool keep_black);
// 4 bits: the given palette of 16 colours and an index 0..15 per pixel.
std::vector<uint8_t> bmp4_bytes(int width, int height, const std::vector<uint8_t>& indices,
                                const std::vector<uint32_t>& palette);
bool write_bmp4(const std::string& path, int width, int height, const std::vector<uint8_t>& indices,
                const std::vector<uint32_t>& palette);
bool write_bmp24(const std::string& path, const Canvas& canvas);
// A canvas channel as a byte (clamped, rounded).
uint8_t to_byte(float v);

// The scroller's text picture (TEXT, 32 lines, TEXT_LINES) drawn from the
// UTF-8 text file at path, one scroller line a line, as a whole .bmp file.
// False after a message "PATH:LINE: what is wrong" (a line too wide, a
// character the font lacks, more than 32 lines, not UTF-8).
enum { TEXT_LINES = 32 };
bool draw_text_picture(const std::string& path, std::vector<uint8_t>* bmp_file);

// A PNG file (8 bits a channel: RGB, RGBA, palette or grey) as a 24-bit
// .bmp file, alpha below half made black; "" on success, else what is wrong
// (not a PNG, damaged, too large).
std::string png_to_bmp(const std::string& path, std::vector<uint8_t>* bmp_file);

// The pictures. Each writes its file into the folder; false (with a message
// on standard error) when it cannot.
Canvas draw_texture(); // also sampled by the icon
bool make_texture(const std::string& folder);
bool make_logo(const std::string& folder);
bool make_lens(const std::string& folder);
bool make_rahmen(const std::string& folder);
bool make_herz(const std::string& folder);
bool make_fps(const std::string& folder);
bool make_icon(const std::string& folder);
