// pcm.cpp - the mixed floats into the 16-bit samples the device plays:
// rounded to the nearest integer (halfway cases to the even one) and clipped.
//
// Runs once per ring block over the whole block, so the vector paths (SSE2
// on x86, the browser's 128-bit SIMD) matter; every path gives the same
// samples as the plain loop at its end.
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "music/pcm.h"

// Adding and taking away 1.5 x 2^23 rounds a float of magnitude up to 2^22 to
// the nearest integer, halfway cases to the even one (the float's own
// rounding does it), without a library call per sample; the clip follows in
// integers. Mixed values stay far inside that range: 64 voices at the highest
// voice volume reach about 4.18 million, and beyond 2^22 the rounding may be
// off by one only where the clip decides anyway.
static const float ROUND_TO_INTEGER = 12582912.0f;

void float_to_pcm16(int16_t* out, const float* in, int32_t frames) {
    if (frames < 1 || !out || !in) return;
    int32_t count = frames * 2;
    int32_t i = 0;
#if defined(__SSE2__)
    // Eight at a time: the conversion rounds to the nearest integer, halfway
    // cases to the even one (the processor's rounding, never changed here),
    // and the packing clips to 16 bits; for every value the mixer can make
    // (far below 2^31) that is the same as the loop below.
    for (; i + 8 <= count; i += 8) {
        __m128i low = _mm_cvtps_epi32(_mm_loadu_ps(in + i));
        __m128i high = _mm_cvtps_epi32(_mm_loadu_ps(in + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low, high));
    }
#elif defined(__wasm_simd128__)
    // The same in the browser's vectors: rounded to the nearest integer,
    // halfway cases to the even one, converted, and clipped to 16 bits by
    // the packing.
    for (; i + 8 <= count; i += 8) {
        v128_t low = wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_nearest(wasm_v128_load(in + i)));
        v128_t high = wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_nearest(wasm_v128_load(in + i + 4)));
        wasm_v128_store(out + i, wasm_i16x8_narrow_i32x4(low, high));
    }
#endif
    for (; i < count; i++) {
        int32_t value = static_cast<int32_t>((in[i] + ROUND_TO_INTEGER) - ROUND_TO_INTEGER);
        value = value < 32767 ? value : 32767;
        value = value > -32768 ? value : -32768;
        out[i] = static_cast<int16_t>(value);
    }
}
