// tables.h - the precomputed effect tables, filled once and then read-only, so
// that no frame evaluates a trigonometric function.
#pragma once

#include <cstdint>

enum {
    TUNNEL_ROWS = 135,   // rows j = -65..69, row index j + 65
    TUNNEL_COLUMNS = 300, // columns k = -150..149, column index k + 150
    PATH_POINTS = 512,
};

extern uint8_t tunnel_angle[TUNNEL_ROWS * TUNNEL_COLUMNS]; // angle about the centre, 256 per turn
extern uint8_t tunnel_depth[TUNNEL_ROWS * TUNNEL_COLUMNS]; // 4096 / distance + 64, low 8 bits
// Both of them as one texel index, angle in the low byte and depth in the
// high one, so the tunnel reads one table and moves with one bytewise add.
extern uint16_t tunnel_texel[TUNNEL_ROWS * TUNNEL_COLUMNS];
extern int32_t sine_table[256];                             // -255..255
extern int32_t path_x[PATH_POINTS];                         // a closed path of screen points
extern int32_t path_y[PATH_POINTS];
extern int32_t path_offset[PATH_POINTS]; // back-buffer displacement toward the screen centre

// Fills every table but path_offset; cannot fail.
void build_tables();
// Turns the path points into back-buffer pixel offsets for the current
// screen_pitch; runs at the end of every display start.
void build_path_offsets();
