// frame_png_none.cpp - the stand-in for the PNG writer where there is no
// libpng (the Windows and browser builds): intro-capture then writes PPM frames only.
#include "tools/capture/frame_png.h"

const bool PNG_FRAMES = false;

bool encode_png(FILE*, const uint32_t*, int32_t) { return false; }
