// texture.cpp - TEXTURE, 256 x 256, 8 bits: riveted steel plates with glowing
// seams, the skin of the tunnel. Columns run around the tube and rows along
// it, and the tunnel wraps both modulo 256, so every feature here wraps too:
// plates are placed on a 256-periodic grid and all noise repeats every 256.
#include <cmath>

#include "tools/assets/pictures/pictures.h"

namespace {

const int SIZE = picture_list[PICTURE_TEXTURE].width;
static_assert(picture_list[PICTURE_TEXTURE].height == SIZE, "the texture is square");
const int PLATE_HEIGHT = 32;
const int PLATE_WIDTH = 32;

struct Plate {
    int lx, ly;  // position inside the plate
    int width;   // 32 or 64
    int id;      // distinct per plate
    int kind;    // surface detail
};

int wrap(int v) { return ((v % SIZE) + SIZE) % SIZE; }

// Rows of plates, every other row shifted by half a plate; some neighbours
// are joined into one wide plate.
Plate plate_at(int x, int y) {
    int row = y / PLATE_HEIGHT;
    int shifted = wrap(x - (row % 2) * (PLATE_WIDTH / 2));
    int column = shifted / PLATE_WIDTH;
    Plate plate;
    plate.ly = y % PLATE_HEIGHT;
    plate.lx = shifted % PLATE_WIDTH;
    plate.width = PLATE_WIDTH;
    // An even column joins the next one when its hash says so.
    int pair = column & ~1;
    if (hash01(pair, row, 7) < 0.45f) {
        plate.width = 2 * PLATE_WIDTH;
        plate.lx = shifted - pair * PLATE_WIDTH;
        column = pair;
    }
    plate.id = row * 16 + column;
    float h = hash01(column, row, 11);
    plate.kind = plate.width == 2 * PLATE_WIDTH ? (h < 0.5f ? 1 : 3) : (h < 0.30f ? 2 : (h < 0.55f ? 4 : 0));
    return plate;
}

// Brushed steel: streaks along the rows (around the tube), plus grime.
Rgb steel(float x, float y, const Plate& plate) {
    float tint = hash01(plate.id, 0, 21);
    float bright = 0.78f + 0.32f * hash01(plate.id, 0, 23);
    Rgb base = mix(rgb(0.30f, 0.34f, 0.40f), rgb(0.40f, 0.35f, 0.31f), tint * tint);
    int row = int(y);
    float along = tile_noise(x, y, 32, SIZE / 32, 45);
    float streak = hash01(0, row, 41) + (hash01(1, row, 43) - hash01(0, row, 41)) * along;
    float grime = tile_fbm(x, y, SIZE, 32, 4, 51);
    float value = bright * (0.86f + 0.22f * streak) * (0.75f + 0.45f * grime);
    return scale(base, value);
}

// A domed rivet of the given radius about (cx, cy), lit from the upper left.
bool rivet(float x, float y, float cx, float cy, float radius, Rgb* color) {
    float dx = (x - cx) / radius, dy = (y - cy) / radius;
    float d2 = dx * dx + dy * dy;
    if (d2 > 1.0f) return false;
    float nz = std::sqrt(1.0f - d2);
    float light = clamp01(-0.55f * dx - 0.55f * dy + 0.62f * nz);
    float specular = std::pow(clamp01(-0.45f * dx - 0.45f * dy + 0.77f * nz), 18.0f);
    *color = add(scale(rgb(0.46f, 0.50f, 0.56f), 0.25f + 0.95f * light), scale(rgb(1.0f, 0.98f, 0.92f), specular));
    return true;
}

// Near-distance to the plate's edge, and which edge (for the bevel).
float edge_distance(const Plate& plate, float* bevel) {
    float left = float(plate.lx), right = float(plate.width - 1 - plate.lx);
    float top = float(plate.ly), bottom = float(PLATE_HEIGHT - 1 - plate.ly);
    float d = std::fmin(std::fmin(left, right), std::fmin(top, bottom));
    *bevel = 0.0f;
    if (d < 3.0f) *bevel = (left == d || top == d) ? 1.0f : -1.0f;
    return d;
}

} // namespace

Canvas draw_texture() {
    Canvas canvas = make_canvas(SIZE, SIZE, rgb(0, 0, 0));
    const Rgb glow_ring = rgb(0.25f, 0.85f, 1.0f);  // seams around the tube
    const Rgb glow_line = rgb(1.0f, 0.55f, 0.15f);  // seams along it
    for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) {
            Plate plate = plate_at(x, y);
            float fx = float(x), fy = float(y);
            float bevel = 0.0f;
            float d = edge_distance(plate, &bevel);
            Rgb c = steel(fx, fy, plate);

            // Surface details.
            float px = float(plate.lx), py = float(plate.ly), w = float(plate.width);
            if (plate.kind == 1) {
                // Vent: slots with a warm light behind them.
                float sx = std::fabs(px - w * 0.5f);
                int slot = int(py - 9.0f) / 5;
                float sy = std::fmod(py - 9.0f, 5.0f);
                if (sx < w * 0.5f - 12.0f && py >= 9.0f && slot < 3 && sy < 3.0f) {
                    float heat = 0.55f + 0.45f * std::sin(px * 0.35f + float(plate.id));
                    c = (sy < 1.0f) ? scale(c, 0.35f) : mix(rgb(0.05f, 0.03f, 0.03f), rgb(1.0f, 0.45f, 0.1f), heat * 0.8f);
                } else if (sx < w * 0.5f - 11.0f && py >= 8.0f && py < 24.0f) {
                    c = scale(c, 0.82f);
                }
            } else if (plate.kind == 2) {
                // Tread plate: raised diagonal bars.
                float a = std::fmod(px + py + 64.0f, 8.0f), b = std::fmod(px - py + 64.0f, 8.0f);
                bool raised = ((int(px) / 8 + int(py) / 8) % 2 == 0) ? (a < 2.0f) : (b < 2.0f);
                if (raised && d >= 4.0f) c = add(scale(c, 1.18f), rgb(0.05f, 0.05f, 0.06f));
                else if (d >= 4.0f) c = scale(c, 0.86f);
            } else if (plate.kind == 3) {
                // A round hatch with a glowing rim in the middle of a wide plate.
                float dx = px - (w - 1.0f) * 0.5f, dy = py - 15.5f;
                float r = std::sqrt(dx * dx + dy * dy);
                if (r < 8.5f) {
                    float shade = 0.9f + 0.25f * (-dx - dy) / 12.0f;
                    c = scale(steel(fx * 1.3f, fy, plate), shade * 0.8f);
                    if (r < 3.0f) c = scale(c, 0.6f);
                } else if (r < 10.5f) {
                    float k = 1.0f - std::fabs(r - 9.5f);
                    c = mix(scale(c, 0.3f), rgb(0.55f, 1.0f, 0.9f), clamp01(k) * 0.9f);
                } else if (r < 13.0f) {
                    c = add(c, scale(rgb(0.2f, 0.8f, 0.7f), 0.25f * (13.0f - r) / 2.5f));
                }
            } else if (plate.kind == 4) {
                // Two engraved panel lines.
                if ((plate.ly == 11 || plate.ly == 20) && d >= 5.0f) c = scale(c, 0.55f);
                if ((plate.ly == 12 || plate.ly == 21) && d >= 5.0f) c = scale(c, 1.25f);
            }

            // Bevel: the upper and left rims catch the light, the others fall in shadow.
            if (d < 3.0f) c = scale(c, bevel > 0 ? 1.35f - 0.1f * d : 0.55f + 0.12f * d);

            // Rivets near the corners (and in the middle of wide plates).
            float rx[3] = {4.5f, w - 5.5f, (w - 1.0f) * 0.5f};
            int rivets = plate.width > PLATE_WIDTH && plate.kind != 3 ? 3 : 2;
            for (int i = 0; i < rivets; i++)
                for (float ry : {4.5f, 26.5f}) {
                    Rgb rc;
                    float shadow_dx = px - rx[i] - 0.9f, shadow_dy = py - ry - 0.9f;
                    if (shadow_dx * shadow_dx + shadow_dy * shadow_dy < 6.5f) c = scale(c, 0.6f);
                    if (rivet(px, py, rx[i], ry, 2.3f, &rc)) c = rc;
                }

            // The seams: a dark groove with a hot line of light, glowing onto the plates.
            bool ring = plate.ly == 0 || plate.ly == PLATE_HEIGHT - 1;
            Rgb glow = ring ? glow_ring : glow_line;
            float pulse = 0.55f + 0.45f * tile_noise(ring ? fx : fy, 0.0f, 16, SIZE / 16, ring ? 61 : 67);
            if (d < 1.0f) {
                c = mix(glow, rgb(1.0f, 1.0f, 1.0f), 0.35f * pulse);
                c = scale(c, 0.55f + 0.5f * pulse);
            } else {
                // Light from the nearest seams of both kinds.
                float ring_d = std::fmin(float(plate.ly), float(PLATE_HEIGHT - 1 - plate.ly));
                float line_d = std::fmin(px, w - 1.0f - px);
                float ring_pulse = 0.55f + 0.45f * tile_noise(fx, 0.0f, 16, SIZE / 16, 61);
                float line_pulse = 0.55f + 0.45f * tile_noise(fy, 0.0f, 16, SIZE / 16, 67);
                c = add(c, scale(glow_ring, 0.55f * ring_pulse * std::exp(-ring_d / 1.6f)));
                c = add(c, scale(glow_line, 0.50f * line_pulse * std::exp(-line_d / 1.6f)));
            }
            at(canvas, x, y) = c;
        }
    return canvas;
}

bool make_texture(const std::string& folder) {
    return write_bmp8(folder + "/texture.bmp", draw_texture(), false);
}
