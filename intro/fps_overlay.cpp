// fps_overlay.cpp - effect pass (drawn in a later step).
#include "intro/passes.h"

void draw_fps_overlay() {}

