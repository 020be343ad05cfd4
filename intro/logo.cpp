// logo.cpp - effect pass (drawn in a later step).
#include "intro/passes.h"

void draw_logo_band() {}

void draw_frame_overlay() {}

