// tables.cpp - the precomputed effect tables: the tunnel's angle and depth for
// every pixel of its rectangle, the integer sine, the closed path the flares
// ride along, and that path as back-buffer displacements.
//
// Everything but path_offset is built once before the display exists;
// path_offset depends on the back buffer's row length and is rebuilt at the
// end of every display start.
#include "intro/tables.h"

#include <cmath>

#include "display/display.h"

uint8_t tunnel_angle[TUNNEL_ROWS * TUNNEL_COLUMNS];
uint8_t tunnel_depth[TUNNEL_ROWS * TUNNEL_COLUMNS];
uint16_t tunnel_texel[TUNNEL_ROWS * TUNNEL_COLUMNS];
int32_t sine_table[256];
int32_t path_x[PATH_POINTS];
int32_t path_y[PATH_POINTS];
int32_t path_offset[PATH_POINTS];

// Close to, but deliberately not exactly, 128 / pi: the stored bytes depend on it.
static const double ANGLE_SCALE = 40.7436589469678;
// The sine's pi is this literal, not the library's.
static const double SINE_PI = 3.1415926535;

// The low 8 bits of the truncated value (two's complement, so -31 gives 225).
static uint8_t low_byte(double value) { return uint8_t(int32_t(value)); }

static void build_tunnel() {
    for (int j = -65; j <= 69; j++) {
        uint8_t* angle_row = &tunnel_angle[(j + 65) * TUNNEL_COLUMNS];
        uint8_t* depth_row = &tunnel_depth[(j + 65) * TUNNEL_COLUMNS];
        for (int k = -150; k <= 149; k++) {
            int c = k + 150;
            if (k == 0) {
                // The centre column repeats its left neighbour: no division by zero.
                angle_row[c] = angle_row[c - 1];
                depth_row[c] = depth_row[c - 1];
                continue;
            }
            double slope = std::atan(double(j) / double(k));
            double a = slope * ANGLE_SCALE;
            if (k < 0) {
                if (j <= 0) a += 1.0;
            } else {
                a += 1.0;
                a += 128.0;
            }
            angle_row[c] = low_byte(a);

            double v = std::cos(slope) * 128.0 * 256.0 * 0.125;
            v = std::fabs(v / double(k)) + 64.0;
            depth_row[c] = low_byte(v);
        }
    }
    for (int i = 0; i < TUNNEL_ROWS * TUNNEL_COLUMNS; i++)
        tunnel_texel[i] = uint16_t(tunnel_depth[i] << 8 | tunnel_angle[i]);
}

static void build_sine() {
    for (int i = 0; i < 256; i++) {
        double angle = double(i) * (SINE_PI * 0.0078125);
        sine_table[i] = int32_t(std::sin(angle) * 255.0);
    }
}

static int32_t sine_at(int32_t t) { return sine_table[t & 0xFF]; }
static int32_t cosine_at(int32_t t) { return sine_table[(t + 64) & 0xFF]; }

// Two laps of 256 points: a circle tilted about one axis, the second lap also
// turned about another, projected with the divisor w (183..330, never 0).
// The >> 8 shifts floor negative values, as the path's shape relies on.
static void build_path() {
    for (int lap = 0; lap < 2; lap++) {
        for (int n = 0; n < 256; n++) {
            int32_t a = (n + 1) & 0xFF;
            int32_t b = (n + 31) & 0xFF;
            int32_t c = (lap * (n + 1)) & 0xFF;
            int32_t big_a = (50 * cosine_at(c) - 50 * sine_at(c)) >> 8;
            int32_t big_b = (50 * sine_at(c) + 50 * cosine_at(c)) >> 8;
            int32_t z = (big_b * cosine_at(b) + 50 * sine_at(b)) >> 8;
            int32_t d = (50 * cosine_at(b) - big_b * sine_at(b)) >> 8;
            int32_t x = (sine_at(a) * big_a + cosine_at(a) * d) >> 8;
            int32_t y = (cosine_at(a) * big_a + sine_at(a) * d) >> 8;
            int32_t w = z + 256;
            int i = 256 * lap + n;
            path_x[i] = (x * 256) / w + 140;
            path_y[i] = (y * 256) / w + 110;
        }
    }
}

void build_tables() {
    build_tunnel();
    build_sine();
    build_path();
}

void build_path_offsets() {
    // One third of the way from the path point toward the screen centre;
    // both divisions truncate toward zero.
    for (int i = 0; i < PATH_POINTS; i++)
        path_offset[i] = (160 - path_x[i]) / 3 + ((120 - path_y[i]) / 3) * screen_pitch;
}
