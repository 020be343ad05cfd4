// logo.cpp - LOGO, 320 x 100, 8 bits: the title "Brontavel / Quorimanth" as a
// chrome logotype on two lines, with a dark outline, a soft drop shadow and
// a bevel, on a deep night-blue band with a fading perspective grid. The
// band's top rows continue the steel of the bezel above it.
#include <cmath>

#include "tools/assets/pictures/pictures.h"

namespace {

const int WIDTH = picture_list[PICTURE_LOGO].width, HEIGHT = picture_list[PICTURE_LOGO].height;
const int FONT_SIZE = 42;

// The chrome gradient by height inside the letters: sky above the horizon
// line, warm ground below it.
Rgb chrome(float t) {
    struct Stop {
        float at;
        Rgb color;
    };
    static const Stop stops[] = {
        {0.00f, {0.55f, 0.70f, 1.00f}}, {0.30f, {0.92f, 0.96f, 1.00f}}, {0.50f, {1.00f, 1.00f, 1.00f}},
        {0.53f, {0.18f, 0.12f, 0.30f}}, {0.62f, {0.45f, 0.20f, 0.30f}}, {0.85f, {0.95f, 0.55f, 0.22f}},
        {1.00f, {1.00f, 0.92f, 0.60f}},
    };
    t = clamp01(t);
    for (size_t i = 1; i < sizeof stops / sizeof stops[0]; i++)
        if (t <= stops[i].at) return mix(stops[i - 1].color, stops[i].color, (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    return stops[sizeof stops / sizeof stops[0] - 1].color;
}

} // namespace

bool make_logo(const std::string& folder) {
    Font font;
    if (!font_open(&font, "DejaVuSans-BoldOblique.ttf", FONT_SIZE)) return false;

    // The two lines: the first from the left, the second ending at the right.
    const char* first = "Brontavel /";
    const char* second = "Quorimanth";
    const int cap = int(FONT_SIZE * 0.73f); // cap height of the font at this size
    const int baseline1 = 44, baseline2 = 89;
    Mask text = make_mask(WIDTH, HEIGHT);
    font_draw(font, text, 14, baseline1, first);
    font_draw(font, text, WIDTH - 10 - font_measure(font, second), baseline2, second);
    font_close(&font);

    Mask outline = blur(dilate(text, 2), 1, 1);
    Mask shadow = blur(shifted(dilate(text, 2), WIDTH, HEIGHT, 4, 4), 2, 3);
    Mask relief = blur(text, 1, 2);

    Canvas canvas = make_canvas(WIDTH, HEIGHT, rgb(0, 0, 0));
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            float fx = float(x), fy = float(y);
            // Night-blue band, brighter toward the horizon in the middle.
            float t = fy / float(HEIGHT - 1);
            Rgb c = mix(rgb(0.02f, 0.02f, 0.07f), rgb(0.10f, 0.04f, 0.20f), t);
            float haze = std::exp(-std::pow((fy - 52.0f) / 26.0f, 2.0f));
            c = add(c, scale(rgb(0.10f, 0.05f, 0.20f), haze));
            // A perspective grid on the floor, fading into the distance.
            if (fy > 50.0f) {
                float depth = (fy - 48.0f) / 52.0f;
                float row_phase = std::fmod(18.0f / depth, 6.0f);
                float column = (fx - 160.0f) / (depth * 24.0f);
                float column_phase = std::fabs(column - std::round(column)) * depth * 24.0f;
                float line = std::fmax(row_phase < 0.9f ? 1.0f : 0.0f, column_phase < 0.6f ? 1.0f : 0.0f);
                c = add(c, scale(rgb(0.55f, 0.15f, 0.55f), 0.35f * line * depth));
            }
            // A faint field of stars above.
            if (fy < 48.0f && hash01(x, y, 3) > 0.992f) c = add(c, scale(rgb(0.8f, 0.85f, 1.0f), 0.25f + 0.5f * hash01(x, y, 4)));

            // The steel rule continuing the bezel, with a lit edge.
            if (y < 4) {
                float steel = 0.30f + 0.06f * hash01(x / 3, y, 8);
                c = y == 0 ? rgb(0.16f, 0.18f, 0.22f) : y == 3 ? rgb(0.05f, 0.06f, 0.08f) : rgb(steel, steel + 0.03f, steel + 0.08f);
                if (y == 1) c = add(c, rgb(0.2f, 0.2f, 0.22f));
            } else if (y == 4) {
                c = mix(c, rgb(1.0f, 0.78f, 0.4f), 0.7f);
            }

            // Shadow, outline, then the chrome letters.
            c = mix(c, rgb(0.0f, 0.0f, 0.02f), 0.8f * mask_at(shadow, x, y));
            c = mix(c, rgb(0.04f, 0.02f, 0.10f), mask_at(outline, x, y));
            float cover = mask_at(text, x, y);
            if (cover > 0.0f) {
                int baseline = y <= baseline1 + 6 ? baseline1 : baseline2;
                Rgb metal = chrome((fy - float(baseline - cap)) / float(cap));
                // Bevel from the blurred letter shape, lit from the upper left.
                float gx = mask_at(relief, x + 1, y) - mask_at(relief, x - 1, y);
                float gy = mask_at(relief, x, y + 1) - mask_at(relief, x, y - 1);
                float light = (gx * 0.6f + gy * 0.8f);
                metal = light > 0 ? mix(metal, rgb(1, 1, 1), clamp01(light * 0.9f)) : scale(metal, 1.0f + light * 0.7f);
                c = mix(c, metal, cover);
            }
            at(canvas, x, y) = c;
        }
    return write_bmp8(folder + "/logo.bmp", canvas, false);
}
