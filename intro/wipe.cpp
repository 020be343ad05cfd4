// wipe.cpp - effect pass (drawn in a later step).
#include "intro/passes.h"

void draw_closing_wipe(uint8_t) {}
