// tables.cpp - the precomputed effect tables (filled in with the tunnel).
#include "intro/tables.h"

uint8_t tunnel_angle[TUNNEL_ROWS * TUNNEL_COLUMNS];
uint8_t tunnel_depth[TUNNEL_ROWS * TUNNEL_COLUMNS];
int32_t sine_table[256];
int32_t path_x[PATH_POINTS];
int32_t path_y[PATH_POINTS];
int32_t path_offset[PATH_POINTS];

void build_tables() {}

void build_path_offsets() {}
