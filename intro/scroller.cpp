// scroller.cpp - effect pass (drawn in a later step).
#include "intro/passes.h"

void draw_text_scroller() {}

