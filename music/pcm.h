// pcm.h - the mixed floats into the 16-bit samples a device plays.
#pragma once

#include <cstdint>

// The mixed floats of frames stereo frames into 16-bit samples, rounded to
// the nearest integer (halfway cases to the even one) and clipped.
void float_to_pcm16(int16_t* out, const float* in, int32_t frames);
