// mixer.cpp - adds the active voices into an interleaved stereo float buffer.
//
// Each voice walks its 16-bit sample in 32.32 fixed point with linear
// interpolation. A run is mixed in chunks that end at the loop boundary
// (found once per chunk, by one product when it lies beyond the run and one
// division when it is near, so the frame loops test nothing but a counter) or
// at the end of a volume ramp; every change of a voice's left or right volume
// becomes a linear ramp so that steps do not click: of ramp_length frames, or
// of the voice's own length where the voice update gives it one. The
// arithmetic is fixed to the operation (single-precision factors,
// double-precision sums stored back as floats) so renders are reproducible
// bit for bit.
//
// Reads stay inside the sample: the loader keeps loop ends within the data,
// writes a guard frame at the loop end and a zero frame before the start (read
// when a loop from frame 0 lands a few 2^-32 units below it), and leaves
// SAMPLE_SPARE_FRAMES zeroed frames behind the data, which the vector loops'
// reads (two frames at a time, or a 64-byte window of them) may reach into.
//
// The frame loops come in the baseline instruction set and, chosen at run
// time where the processor has them, with 256- and 512-bit vectors; all give
// the same bits. They do the same operations in the same order, but for the
// 512-bit ramps, which step eight frames at once where every sum of the
// frame-by-frame additions is exact and so the same.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "music/mixer.h"
#include "platform/vectors.h"

// Every product is rounded before it is added: the compiler must not fuse a
// multiplication and an addition into one operation, which C++ would allow
// and the 512-bit instruction sets offer (GCC fuses by default there).
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#else
#pragma GCC optimize("fp-contract=off")
#endif

int32_t mix_rate = 0;
MixChannel mix_channels[MIXED_VOICES];
int32_t ramp_length = 128;
float ramp_step_scale = 1.0f / 128.0f;

static const float ONE_255TH = 1.0f / 255.0f;
static const float ONE_256TH = 1.0f / 256.0f;
static const double SCALE = 1.0 / 2147483648.0; // 2^-31
static const uint64_t NEAR_BOUNDARY = static_cast<uint64_t>(1) << 56;

// The width in bits of the vectors the frame loops use: 128 the baseline
// loops, 256 or 512 the wide ones; 0 not chosen yet (the widest the
// processor has).
static int32_t vector_bits = 0;

void mixer_set_rate(int32_t rate) {
    mix_rate = rate;
    ramp_length = rate * 128 / 44100;
    ramp_step_scale = 1.0f / static_cast<float>(ramp_length);
}

int32_t voice_channels = MAX_CHANNELS;

void mixer_reset_voices() {
    voice_channels = MAX_CHANNELS;
    memset(mix_channels, 0, sizeof mix_channels);
    for (int32_t i = 0; i < MIXED_VOICES; i++) {
        mix_channels[i].index = i;
        mix_channels[i].direction = DIRECTION_FORWARD;
    }
}

static uint64_t fixed(int32_t integer, uint32_t fraction) {
    return static_cast<uint64_t>(static_cast<uint32_t>(integer)) << 32 | fraction;
}

static int64_t whole(uint32_t frames) { return static_cast<int64_t>(static_cast<uint64_t>(frames) << 32); }

// A stereo pair of doubles and of floats: one frame's two slots, so that both
// sides take the same steps together (each lane is ordinary IEEE arithmetic).
typedef double Double2 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));

// Why the interpolation is done in integers: x = s0 + (s1 - s0) * t with
// t = (fraction >> 1) * 2^-31 is exact in double precision, and equals
// (s0 * 2^31 + (s1 - s0) * (fraction >> 1)) * 2^-31, whose numerator fits 48
// bits. Scaling by a power of two commutes with rounding, so x * factor is
// computed bit for bit as numerator * (factor * 2^-31): the factors are kept
// scaled by 2^-31 and each frame needs one conversion instead of three.
static const double UNSCALE = 2147483648.0; // 2^31

// One frame: interpolate at the position and add it with the two (scaled) factors.
static inline void mix_frame(const int16_t* data, uint64_t position, Double2 factors, float* out) {
    int32_t index = static_cast<int32_t>(static_cast<int64_t>(position) >> 32);
    int64_t s0 = data[index];
    int64_t s1 = data[index + 1];
    int64_t weight = static_cast<uint32_t>(position) >> 1;
    double x = static_cast<double>((s0 << 31) + (s1 - s0) * weight);
    Float2 slots;
    memcpy(&slots, out, sizeof slots);
    Double2 sum = __builtin_convertvector(slots, Double2) + Double2{x, x} * factors;
    slots = __builtin_convertvector(sum, Float2);
    memcpy(out, &slots, sizeof slots);
}

// Frames during a ramp: the factors move on after each frame.
static uint64_t mix_ramp(const int16_t* data, uint64_t position, uint64_t step, Double2* factors, Double2 steps,
                         float* out, int32_t frames) {
    Double2 f = *factors;
    for (int32_t i = 0; i < frames; i++) {
        mix_frame(data, position, f, out);
        position += step;
        f += steps;
        out += 2;
    }
    *factors = f;
    return position;
}

#if WIDE_VECTOR_LOOPS
// GCC 12 warns of "uninitialized" placeholders inside its own 512-bit
// intrinsics (a known false alarm of that version, fixed later); the
// warning is silenced for that header only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

// The positions of four frames in a row, one per 64-bit lane, in the order
// frame 0, 2, 1, 3: each 128-bit half then holds one of two frames that go
// out side by side, so duplicating a value into both sides of its frame
// stays within the halves (no shuffle across them).
__attribute__((target("avx2,bmi2"))) static inline __m256i four_positions(uint64_t position, uint64_t step) {
    return _mm256_setr_epi64x(static_cast<long long>(position), static_cast<long long>(position + 2 * step),
                              static_cast<long long>(position + step), static_cast<long long>(position + 3 * step));
}

// Four frames: their interpolated values as doubles, each exact (the
// numerator made in 64-bit integer lanes and turned into a double by the
// bias: for |n| < 2^51 the bits of 1.5 * 2^52 plus n are the double
// 1.5 * 2^52 + n, from which 1.5 * 2^52 is taken away without rounding), in
// the order of four_positions (frames 0, 2, 1, 3); the position moves on by
// four steps. lanes holds the positions of the four frames, lanes_step four
// steps in each lane.
__attribute__((target("avx2,bmi2"))) static inline __m256d interpolate4(const int16_t* data, uint64_t* position,
                                                                   uint64_t step, __m256i* lanes,
                                                                   __m256i lanes_step) {
    const __m256i bias = _mm256_set1_epi64x(0x4338000000000000LL);
    const __m256i minus_2_31 = _mm256_set1_epi64x(INT32_MIN); // as the low 32 bits, read signed
    uint64_t p0 = *position;
    uint64_t p1 = p0 + step;
    uint64_t p2 = p1 + step;
    uint64_t p3 = p2 + step;
    *position = p3 + step;
    // Four values from each frame's integer position: s0 and s1 in the low
    // 32 bits of a 64-bit lane (the two after them lie in the slack the
    // loader leaves behind every sample, and are not used).
    int64_t q0, q1, q2, q3;
    memcpy(&q0, data + static_cast<int32_t>(static_cast<int64_t>(p0) >> 32), 8);
    memcpy(&q1, data + static_cast<int32_t>(static_cast<int64_t>(p1) >> 32), 8);
    memcpy(&q2, data + static_cast<int32_t>(static_cast<int64_t>(p2) >> 32), 8);
    memcpy(&q3, data + static_cast<int32_t>(static_cast<int64_t>(p3) >> 32), 8);
    __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(q0), q2, 1)),
                                            _mm_insert_epi64(_mm_cvtsi64_si128(q1), q3, 1), 1);
    // The weights: the low 32 bits of each position (kept in lanes of their
    // own as well), shifted right by one. The multiplications below read only
    // the low 32 bits of each lane, as signed numbers.
    __m256i weight = _mm256_srli_epi32(*lanes, 1);
    *lanes = _mm256_add_epi64(*lanes, lanes_step);
    __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
    __m256i s1 = _mm256_srai_epi32(pairs, 16);
    // s0 * 2^31 + (s1 - s0) * weight, the first product made as -(s0 * -2^31).
    __m256i numerator = _mm256_sub_epi64(_mm256_mul_epi32(_mm256_sub_epi32(s1, s0), weight),
                                         _mm256_mul_epi32(s0, minus_2_31));
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(numerator, bias)), _mm256_castsi256_pd(bias));
}

// Adds two frames' products (left, right, left, right) into the output.
__attribute__((target("avx2,bmi2"))) static inline void add_two_frames(float* out, __m256d products) {
    __m256d sum = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(out)), products);
    _mm_storeu_ps(out, _mm256_cvtpd_ps(sum));
}

// The frames of mix_plain four at a time with 256-bit vectors, for
// processors that have them (chosen at run time; the build itself targets the
// baseline instruction set). Every step is the same IEEE operation as in
// mix_frame, lane by lane, so the result is bit for bit the same.
__attribute__((target("avx2,bmi2"))) static uint64_t mix_plain_wide(const int16_t* data, uint64_t position,
                                                                uint64_t step, Double2 factors, float* out,
                                                                int32_t frames) {
    const __m256d both = _mm256_setr_pd(factors[0], factors[1], factors[0], factors[1]);
    __m256i lanes = four_positions(position, step);
    const __m256i lanes_step = _mm256_set1_epi64x(static_cast<long long>(4 * step));
    // Eight frames an iteration, then four, give the processor two
    // independent runs of work to overlap.
    int32_t eights = frames >> 3;
    for (int32_t i = 0; i < eights; i++) {
        __m256d x = interpolate4(data, &position, step, &lanes, lanes_step);
        __m256d y = interpolate4(data, &position, step, &lanes, lanes_step);
        add_two_frames(out, _mm256_mul_pd(_mm256_movedup_pd(x), both));
        add_two_frames(out + 4, _mm256_mul_pd(_mm256_permute_pd(x, 0xF), both));
        add_two_frames(out + 8, _mm256_mul_pd(_mm256_movedup_pd(y), both));
        add_two_frames(out + 12, _mm256_mul_pd(_mm256_permute_pd(y, 0xF), both));
        out += 16;
    }
    if (frames & 4) {
        __m256d x = interpolate4(data, &position, step, &lanes, lanes_step);
        add_two_frames(out, _mm256_mul_pd(_mm256_movedup_pd(x), both));
        add_two_frames(out + 4, _mm256_mul_pd(_mm256_permute_pd(x, 0xF), both));
        out += 8;
    }
    for (int32_t i = 0; i < (frames & 3); i++) {
        mix_frame(data, position, factors, out);
        position += step;
        out += 2;
    }
    return position;
}

// The frames of mix_ramp the same way; the factors still step frame by frame.
__attribute__((target("avx2,bmi2"))) static uint64_t mix_ramp_wide(const int16_t* data, uint64_t position,
                                                               uint64_t step, Double2* factors, Double2 steps,
                                                               float* out, int32_t frames) {
    __m128d f = _mm_loadu_pd(reinterpret_cast<const double*>(factors));
    const __m128d s = _mm_loadu_pd(reinterpret_cast<const double*>(&steps));
    __m256i lanes = four_positions(position, step);
    const __m256i lanes_step = _mm256_set1_epi64x(static_cast<long long>(4 * step));
    int32_t quads = frames >> 2;
    for (int32_t i = 0; i < quads; i++) {
        __m256d x = interpolate4(data, &position, step, &lanes, lanes_step);
        __m128d f1 = _mm_add_pd(f, s);
        __m128d f2 = _mm_add_pd(f1, s);
        __m128d f3 = _mm_add_pd(f2, s);
        add_two_frames(out, _mm256_mul_pd(_mm256_movedup_pd(x), _mm256_set_m128d(f1, f)));
        add_two_frames(out + 4, _mm256_mul_pd(_mm256_permute_pd(x, 0xF), _mm256_set_m128d(f3, f2)));
        f = _mm_add_pd(f3, s);
        out += 8;
    }
    _mm_storeu_pd(reinterpret_cast<double*>(factors), f);
    return mix_ramp(data, position, step, factors, steps, out, frames & 3);
}

// The lane in the order of eight_positions that frame k is in.
static const int32_t EIGHT_ORDER[8] = {0, 2, 4, 6, 1, 3, 5, 7};

// Eight frames' interpolated values as doubles with 512-bit vectors, in
// the order of eight_positions, exact as in interpolate4 (the numerator turned into a double
// by the conversion these processors have for 64-bit integers, exact below
// 2^53); the position moves on by eight steps. lanes holds the positions of
// the eight frames, lanes_step eight steps in each lane. With window (a step
// below four frames) the eight frames lie within 30 frames of each other:
// one 64-byte read from the lowest of their integer positions holds all
// their pairs, which one word permutation puts in place (s0 and s1 in the
// low 32 bits of each frame's 64-bit lane). Larger steps read the eight
// pairs one by one.
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,bmi2"))) static inline __m512d interpolate8(
    const int16_t* data, uint64_t* position, uint64_t step, __m512i* lanes, __m512i lanes_step, bool window,
    int32_t count = 8) {
    const __m512i minus_one_one = _mm512_set1_epi32(0x0001FFFF);
    // The bytes of the low 16 bits of each lane's integer position, twice.
    const __m512i position_words =
        _mm512_setr_epi64(static_cast<long long>(0x8080808005040504ULL), static_cast<long long>(0x808080800D0C0D0CULL),
                          static_cast<long long>(0x8080808005040504ULL), static_cast<long long>(0x808080800D0C0D0CULL),
                          static_cast<long long>(0x8080808005040504ULL), static_cast<long long>(0x808080800D0C0D0CULL),
                          static_cast<long long>(0x8080808005040504ULL), static_cast<long long>(0x808080800D0C0D0CULL));
    __m512i pairs;
    uint64_t p = *position;
    if (window) {
        uint64_t last = p + static_cast<uint64_t>(count - 1) * step;
        int32_t first_index = static_cast<int32_t>(static_cast<int64_t>(p) >> 32);
        int32_t last_index = static_cast<int32_t>(static_cast<int64_t>(last) >> 32);
        int32_t base = first_index < last_index ? first_index : last_index;
        p += static_cast<uint64_t>(count) * step;
        // The permutation reads the low 5 bits of each word: the low 16 bits
        // of each integer position, put in the lane's first two words, less
        // the base in the first and less the base and plus one in the second
        // are the words of s0 and s1 in the window.
        uint32_t less_base = static_cast<uint16_t>(0 - static_cast<uint32_t>(base));
        __m512i words = _mm512_add_epi16(_mm512_shuffle_epi8(*lanes, position_words),
                                         _mm512_set1_epi64(static_cast<long long>(less_base * 0x10001u + 0x10000u)));
        pairs = _mm512_permutexvar_epi16(words, _mm512_loadu_si512(data + base));
    } else {
        int64_t q[8] = {};
        for (int32_t k = 0; k < count; k++) {
            memcpy(&q[EIGHT_ORDER[k]], data + static_cast<int32_t>(static_cast<int64_t>(p) >> 32), 8);
            p += step;
        }
        __m256i low = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(q[0]), q[1], 1)),
            _mm_insert_epi64(_mm_cvtsi64_si128(q[2]), q[3], 1), 1);
        __m256i high = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(q[4]), q[5], 1)),
            _mm_insert_epi64(_mm_cvtsi64_si128(q[6]), q[7], 1), 1);
        pairs = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
    }
    *position = p;
    __m512i weight = _mm512_srli_epi32(*lanes, 1);
    *lanes = _mm512_add_epi64(*lanes, lanes_step);
    // s1 - s0 from the pair's two words at once (-1 times the first plus 1
    // times the second, in the low 32 bits), and s0 * 2^31 as the pair
    // shifted up to the top of the lane and back down, signed.
    __m512i difference = _mm512_madd_epi16(pairs, minus_one_one);
    __m512i s0_high = _mm512_srai_epi64(_mm512_slli_epi64(pairs, 48), 17);
    __m512i numerator = _mm512_add_epi64(_mm512_mul_epi32(difference, weight), s0_high);
    return _mm512_cvtepi64_pd(numerator);
}

// The positions of eight frames in a row, one per 64-bit lane, in the order
// frame 0, 4, 1, 5, 2, 6, 3, 7: the even lanes then hold frames 0 to 3 and
// the odd ones frames 4 to 7, so that interleaving the left and the right
// products within each 128-bit lane (add_eight_frames) puts the frames in
// their order without a shuffle across lanes.
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,bmi2"))) static inline __m512i eight_positions(
    uint64_t position, uint64_t step) {
    return _mm512_setr_epi64(static_cast<long long>(position), static_cast<long long>(position + 4 * step),
                             static_cast<long long>(position + step), static_cast<long long>(position + 5 * step),
                             static_cast<long long>(position + 2 * step), static_cast<long long>(position + 6 * step),
                             static_cast<long long>(position + 3 * step),
                             static_cast<long long>(position + 7 * step));
}

// Adds eight frames' values (in the order of eight_positions), each times
// its frame's left and right factors (in the same order), into the output.
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,bmi2"))) static inline void add_eight_frames(
    float* out, __m512d x, __m512d left, __m512d right) {
    __m512d products_left = _mm512_mul_pd(x, left);
    __m512d products_right = _mm512_mul_pd(x, right);
    __m512d products0 = _mm512_unpacklo_pd(products_left, products_right);
    __m512d products1 = _mm512_unpackhi_pd(products_left, products_right);
    __m512d sum0 = _mm512_add_pd(_mm512_cvtps_pd(_mm256_loadu_ps(out)), products0);
    __m512d sum1 = _mm512_add_pd(_mm512_cvtps_pd(_mm256_loadu_ps(out + 8)), products1);
    _mm256_storeu_ps(out, _mm512_cvtpd_ps(sum0));
    _mm256_storeu_ps(out + 8, _mm512_cvtpd_ps(sum1));
}

// add_eight_frames for the first count (1 to 7) frames alone: nothing
// beyond them is read or written.
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,bmi2"))) static inline void add_first_frames(
    float* out, __m512d x, __m512d left, __m512d right, int32_t count) {
    __mmask8 first = static_cast<__mmask8>((1u << (2 * (count < 4 ? count : 4))) - 1);
    __mmask8 second = static_cast<__mmask8>((1u << (2 * (count > 4 ? count - 4 : 0))) - 1);
    __m512d products_left = _mm512_mul_pd(x, left);
    __m512d products_right = _mm512_mul_pd(x, right);
    __m512d products0 = _mm512_unpacklo_pd(products_left, products_right);
    __m512d products1 = _mm512_unpackhi_pd(products_left, products_right);
    __m512d sum0 = _mm512_add_pd(_mm512_cvtps_pd(_mm256_maskz_loadu_ps(first, out)), products0);
    __m512d sum1 = _mm512_add_pd(_mm512_cvtps_pd(_mm256_maskz_loadu_ps(second, out + 8)), products1);
    _mm256_mask_storeu_ps(out, first, _mm512_cvtpd_ps(sum0));
    _mm256_mask_storeu_ps(out + 8, second, _mm512_cvtpd_ps(sum1));
}

static inline bool window_reads(uint64_t step) {
    uint64_t magnitude = static_cast<int64_t>(step) < 0 ? 0 - step : step;
    return magnitude < (static_cast<uint64_t>(4) << 32);
}

// The frames of mix_plain eight at a time with 512-bit vectors, the same way.
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,bmi2"))) static uint64_t mix_plain_widest(
    const int16_t* data, uint64_t position, uint64_t step, Double2 factors, float* out, int32_t frames) {
    const __m512d left = _mm512_set1_pd(factors[0]);
    const __m512d right = _mm512_set1_pd(factors[1]);
    __m512i lanes = eight_positions(position, step);
    const __m512i lanes_step = _mm512_set1_epi64(static_cast<long long>(8 * step));
    int32_t eights = frames >> 3;
    bool window = window_reads(step);
    for (int32_t i = 0; i < eights; i++) {
        __m512d x = interpolate8(data, &position, step, &lanes, lanes_step, window);
        add_eight_frames(out, x, left, right);
        out += 16;
    }
    // The last few frames the same way, in one pass of their own.
    if (frames & 7) {
        __m512d x = interpolate8(data, &position, step, &lanes, lanes_step, window, frames & 7);
        add_first_frames(out, x, left, right, frames & 7);
    }
    return position;
}

// The frames of mix_ramp eight at a time with 512-bit vectors, where the
// factors of frame i are the ramp's start plus i steps exactly
// (steps_add_exactly): each lane then steps by eight steps at once and
// lands on the same value the frame-by-frame additions reach.
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,bmi2"))) static uint64_t mix_ramp_widest(
    const int16_t* data, uint64_t position, uint64_t step, Double2* factors, Double2 steps, float* out,
    int32_t frames) {
    const Double2 f = *factors;
    // Frame k's count of steps, in the order of eight_positions.
    const __m512d counts = _mm512_setr_pd(0, 4, 1, 5, 2, 6, 3, 7);
    const __m512d step_left = _mm512_set1_pd(steps[0]);
    const __m512d step_right = _mm512_set1_pd(steps[1]);
    const __m512d eight_left = _mm512_set1_pd(steps[0] * 8.0);
    const __m512d eight_right = _mm512_set1_pd(steps[1] * 8.0);
    __m512d left = _mm512_add_pd(_mm512_set1_pd(f[0]), _mm512_mul_pd(step_left, counts));
    __m512d right = _mm512_add_pd(_mm512_set1_pd(f[1]), _mm512_mul_pd(step_right, counts));
    __m512i lanes = eight_positions(position, step);
    const __m512i lanes_step = _mm512_set1_epi64(static_cast<long long>(8 * step));
    int32_t eights = frames >> 3;
    bool window = window_reads(step);
    for (int32_t i = 0; i < eights; i++) {
        __m512d x = interpolate8(data, &position, step, &lanes, lanes_step, window);
        add_eight_frames(out, x, left, right);
        left = _mm512_add_pd(left, eight_left);
        right = _mm512_add_pd(right, eight_right);
        out += 16;
    }
    if (frames & 7) {
        __m512d x = interpolate8(data, &position, step, &lanes, lanes_step, window, frames & 7);
        add_first_frames(out, x, left, right, frames & 7);
    }
    // Where the frame-by-frame additions are after all the frames: the start
    // plus frames steps, exactly.
    *factors = f + steps * static_cast<double>(frames);
    return position;
}

#else
static uint64_t mix_plain_wide(const int16_t*, uint64_t position, uint64_t, Double2, float*, int32_t) {
    return position;
}
static uint64_t mix_plain_widest(const int16_t*, uint64_t position, uint64_t, Double2, float*, int32_t) {
    return position;
}
static uint64_t mix_ramp_wide(const int16_t*, uint64_t position, uint64_t, Double2*, Double2, float*, int32_t) {
    return position;
}
static uint64_t mix_ramp_widest(const int16_t*, uint64_t position, uint64_t, Double2*, Double2, float*, int32_t) {
    return position;
}
#endif

// Frames at a fixed volume, two per iteration.
static uint64_t mix_plain(const int16_t* data, uint64_t position, uint64_t step, Double2 factors, float* out,
                          int32_t frames) {
    int32_t pairs = frames >> 1;
    for (int32_t i = 0; i < pairs; i++) {
        mix_frame(data, position, factors, out);
        position += step;
        mix_frame(data, position, factors, out + 2);
        position += step;
        out += 4;
    }
    if (frames & 1) {
        mix_frame(data, position, factors, out);
        position += step;
    }
    return position;
}

// Sets up a new ramp unless the running one still heads for the voice's
// targets; true when a ramp runs.
static bool prepare_ramp(MixChannel* voice) {
    if (voice->ramp_remaining != 0 && voice->left_volume == voice->ramp_left_target &&
        voice->right_volume == voice->ramp_right_target) {
        return true;
    }
    voice->ramp_left_target = voice->left_volume;
    voice->ramp_right_target = voice->right_volume;
    int32_t dl = voice->left_volume - (voice->current_left >> 8);
    int32_t dr = voice->right_volume - (voice->current_right >> 8);
    // The voice's own length where the voice update set one.
    int32_t length = voice->ramp_frames > 0 ? voice->ramp_frames : ramp_length;
    float scale = voice->ramp_frames > 0 ? 1.0f / static_cast<float>(length) : ramp_step_scale;
    voice->ramp_left_step = static_cast<float>(dl) * ONE_255TH * scale;
    voice->ramp_right_step = static_cast<float>(dr) * ONE_255TH * scale;
    voice->ramp_remaining = (dl != 0 || dr != 0) ? length : 0;
    return voice->ramp_remaining != 0;
}

// Frames until the position reaches the boundary, or -1 when that is more
// than within frames away, it is 2^24 samples or more away (or behind), or
// the voice does not move.
static int64_t frames_to_boundary(uint64_t distance, uint64_t increment, double inverse, int32_t within) {
    if (distance >= NEAR_BOUNDARY) return -1;
    // Both shifted by 8 bits; the increment keeps all its bits, so even a
    // huge one (hundreds of samples per frame) never divides by zero.
    uint64_t d = distance >> 8;
    uint64_t i = increment >> 8;
    // On the boundary (or a few units before it) the turn or the stop comes
    // at once, whatever the increment: a sample of length 0 stops its voice
    // before any of its (absent) data is read.
    if (d == 0) return 0;
    // A voice triggered before its channel had any pitch has no increment
    // and stands still: it never reaches the boundary.
    if (i == 0) return -1;
    // Most runs end long before the boundary; one product tells.
    uint64_t reach = 0;
    if (!__builtin_mul_overflow(static_cast<uint64_t>(within), i, &reach) && reach < d) return -1;
    // The quotient rounded up. d is below 2^48, so a product with the
    // increment's reciprocal (inverse, 1 / i, made once per voice and run)
    // lands within one of the whole quotient; integer products put it right
    // (a 64-bit integer division costs several times as much, a double one
    // a good part of a short loop's run).
    uint64_t frames = static_cast<uint64_t>(static_cast<double>(d) * inverse);
    while (frames * i > d) frames--;
    while ((frames + 1) * i <= d) frames++;
    if (frames * i != d) frames++;
    return static_cast<int64_t>(frames);
}

// The loop turn at the boundary; false when the voice stops.
static bool turn_at_boundary(MixChannel* voice, const Sample* sample, uint64_t* position) {
    int64_t start = whole(sample->loop_start);
    int64_t end = whole(sample->loop_start + sample->loop_length);
    uint64_t length = static_cast<uint64_t>(whole(sample->loop_length));
    uint64_t p = *position;
    if (sample->loop_mode == LOOP_FORWARD) {
        p -= length;
        // Compared signed: a position a few units below a loop start of 0 is
        // integer part -1 and already inside, not far beyond the end.
        if (static_cast<int64_t>(p) >= end) {
            uint64_t beyond = static_cast<uint64_t>((static_cast<int64_t>(p) - end) >> 32);
            p -= (beyond / sample->loop_length + 1) * length;
        }
    } else if (sample->loop_mode == LOOP_PINGPONG) {
        if (voice->direction == DIRECTION_FORWARD) {
            p = 2 * static_cast<uint64_t>(end) - 1 - p;
            voice->direction = DIRECTION_BACKWARD;
        } else {
            p = 2 * static_cast<uint64_t>(start) - 1 - p;
            voice->direction = DIRECTION_FORWARD;
        }
        for (;;) {
            if (voice->direction == DIRECTION_BACKWARD && static_cast<int64_t>(p) < start) {
                p = 2 * static_cast<uint64_t>(start) - 1 - p;
                voice->direction = DIRECTION_FORWARD;
            } else if (voice->direction == DIRECTION_FORWARD && static_cast<int64_t>(p) >= end) {
                p = 2 * static_cast<uint64_t>(end) - 1 - p;
                voice->direction = DIRECTION_BACKWARD;
            } else {
                break;
            }
        }
    } else {
        return false;
    }
    *position = p;
    return true;
}

// The factors a ramp reaches after frames frames, stepped as the frame loops
// step them (one addition a frame, in the same order).
static Double2 ramp_factors_after(Double2 factors, Double2 steps, int32_t frames) {
    for (int32_t i = 0; i < frames; i++) factors += steps;
    return factors;
}

// The lowest set bit of a finite, nonzero double, as a power of two.
static int32_t lowest_bit(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    int32_t exponent = static_cast<int32_t>(bits >> 52 & 0x7FF);
    uint64_t mantissa = bits & ((static_cast<uint64_t>(1) << 52) - 1);
    if (exponent == 0) return -1074 + __builtin_ctzll(mantissa);
    return exponent - 1075 + __builtin_ctzll(mantissa | static_cast<uint64_t>(1) << 52);
}

// std::ilogb(x), worked out from the bits where x is a normal number (a
// ramp's bound always is): the library's call costs a good part of a short
// ramp's set-up.
static int32_t exponent_of(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    int32_t exponent = static_cast<int32_t>(bits >> 52 & 0x7FF);
    if (exponent == 0 || exponent == 0x7FF) return std::ilogb(x);
    return exponent - 1023;
}

// What the test below needs of a ramp's steps, worked out once a run: they
// stay put while the ramp runs. A side that does not move always adds
// exactly; one whose step is not finite never does.
struct RampSteps {
    bool moves[2];
    bool finite;
    int32_t lowest[2]; // the step's lowest set bit
    double size[2];    // its magnitude
};

static RampSteps ramp_steps_of(Double2 steps) {
    RampSteps r = {};
    r.finite = std::isfinite(steps[0]) && std::isfinite(steps[1]);
    for (int32_t side = 0; side < 2; side++) {
        r.moves[side] = steps[side] != 0;
        if (r.moves[side] && r.finite) r.lowest[side] = lowest_bit(steps[side]);
        r.size[side] = std::fabs(steps[side]);
    }
    return r;
}

// True when a ramp's factors after i of its frame-by-frame additions are
// exactly its start plus i steps, for every i up to frames + 8 (the vector
// loops step eight frames past the last whole eight): every such sum is a
// multiple of the lowest bit of the start and of the step, and it is exact
// when it lies below 2^53 of those bits (half that here, for the rounding
// of the bound itself). The factors are floats scaled by powers of two, so
// this holds for any volume below some thousand times the highest there is.
static bool steps_add_exactly(Double2 factors, const RampSteps& steps, int32_t frames) {
    for (int32_t side = 0; side < 2; side++) {
        if (!steps.moves[side]) continue;
        double start = factors[side];
        if (!steps.finite || !std::isfinite(start)) return false;
        int32_t low = steps.lowest[side];
        if (start != 0) low = std::min(low, lowest_bit(start));
        double bound = std::fabs(start) + (static_cast<double>(frames) + 8.0) * steps.size[side];
        if (exponent_of(bound) > low + 51) return false;
    }
    return true;
}

// std::nearbyint(x) in the default rounding mode (to the nearest, halves to
// even), without the library's call where |x| < 2^51, as a ramp's levels
// always are: 1.5 x 2^52 added leaves no bits below the units, and taking it
// away again is exact.
static double nearest_integer(double x) {
    const double shift = 6755399441055744.0; // 1.5 x 2^52
    if (!(std::fabs(x) < 2251799813685248.0)) return std::nearbyint(x);
    return (x + shift) - shift;
}

// The rest of a run of a voice that is not heard (silent, or not mixed) and
// runs no ramp: only its position moves, from loop turn to loop turn, as
// the mixed frames would move it. False when the voice stops at the end of
// its sample.
static bool walk_unheard(MixChannel* voice, const Sample* sample, uint64_t* position, uint64_t increment,
                         double inverse, int32_t frames) {
    uint64_t start = static_cast<uint64_t>(whole(sample->loop_start));
    uint64_t end = static_cast<uint64_t>(whole(sample->loop_start + sample->loop_length));
    uint64_t p = *position;
    while (frames > 0) {
        bool forward = voice->direction != DIRECTION_BACKWARD;
        uint64_t step = forward ? increment : 0 - increment;
        int64_t to_boundary = frames_to_boundary(forward ? end - p : p - start, increment, inverse, frames);
        if (to_boundary < 0 || to_boundary > frames) {
            p += step * static_cast<uint64_t>(frames);
            break;
        }
        p += step * static_cast<uint64_t>(to_boundary);
        frames -= static_cast<int32_t>(to_boundary);
        if (!turn_at_boundary(voice, sample, &p)) return false;
    }
    *position = p;
    return true;
}

// Mixes one voice playing sample over frames frames into out; with no out,
// the voice moves on exactly as if it had been mixed (position, loop turns,
// stop, ramps) and nothing is added anywhere.
__attribute__((noinline)) static void mix_sample_voice(MixChannel* voice, Sample* sample, float* out,
                                                       int32_t frames) {
    const int16_t* data = sample->data;
    uint64_t start = static_cast<uint64_t>(whole(sample->loop_start));
    uint64_t end = static_cast<uint64_t>(whole(sample->loop_start + sample->loop_length));
    uint64_t position = fixed(voice->position, voice->position_frac);
    uint64_t increment = fixed(voice->increment, voice->increment_frac);
    int32_t remaining = frames;
    // For frames_to_boundary (0 for a voice that stands still, which never
    // reaches it and never uses it).
    const uint64_t shifted_increment = increment >> 8;
    const double inverse = shifted_increment ? 1.0 / static_cast<double>(shifted_increment) : 0.0;

    // Once no ramp runs, none starts within the run: its targets stay put.
    bool may_ramp = true;
    // The levels the voice has reached (its current_left and current_right),
    // kept at hand as well: each chunk of a ramp starts where the last one
    // ended.
    int32_t reached_left = voice->current_left;
    int32_t reached_right = voice->current_right;
    // The ramp's steps as steps_add_exactly reads them, worked out for the
    // first of its chunks in the run that needs them.
    RampSteps ramp_steps = {};
    Double2 ramp_steps_for = {0, 0};
    bool ramp_steps_known = false;
    while (remaining > 0) {
        bool ramp = may_ramp && prepare_ramp(voice);
        may_ramp = ramp;
        bool silent = voice->left_volume == 0 && voice->right_volume == 0;
        if (!ramp && silent && voice->released && voice->current_left == 0 && voice->current_right == 0) {
            // Played out: nothing can make it heard again.
            voice->sample = nullptr;
            voice->position = 0;
            voice->position_frac = 0;
            return;
        }
        if (!ramp && (silent || !out) && !voice->pending_sample) {
            // Unheard for the rest of the run (adding zeros changes no
            // output sample): only the position moves.
            if (!walk_unheard(voice, sample, &position, increment, inverse, remaining)) {
                voice->sample = nullptr;
                voice->position = 0;
                voice->position_frac = 0;
                return;
            }
            break;
        }

        bool forward = voice->direction != DIRECTION_BACKWARD;
        uint64_t distance = forward ? end - position : position - start;
        int32_t length = remaining;
        bool on_boundary = false;
        int64_t to_boundary = frames_to_boundary(distance, increment, inverse, remaining);
        if (to_boundary >= 0 && to_boundary <= remaining) {
            length = static_cast<int32_t>(to_boundary);
            on_boundary = true;
        }

        if (ramp && length > voice->ramp_remaining) {
            length = voice->ramp_remaining;
            on_boundary = false;
        }

        uint64_t step = forward ? increment : 0 - increment;
        if (ramp) {
            double left = static_cast<float>(reached_left) * ONE_256TH * ONE_255TH;
            double right = static_cast<float>(reached_right) * ONE_256TH * ONE_255TH;
            Double2 factors = Double2{left, right} * SCALE;
            Double2 steps = Double2{voice->ramp_left_step, voice->ramp_right_step} * SCALE;
            if (!out) {
                position += step * static_cast<uint64_t>(length);
                factors = ramp_factors_after(factors, steps, length);
            } else {
                if (vector_bits == 512 &&
                    (!ramp_steps_known || steps[0] != ramp_steps_for[0] || steps[1] != ramp_steps_for[1])) {
                    ramp_steps = ramp_steps_of(steps);
                    ramp_steps_for = steps;
                    ramp_steps_known = true;
                }
                position = vector_bits == 512 && steps_add_exactly(factors, ramp_steps, length)
                               ? mix_ramp_widest(data, position, step, &factors, steps, out, length)
                           : vector_bits > 128 ? mix_ramp_wide(data, position, step, &factors, steps, out, length)
                                               : mix_ramp(data, position, step, &factors, steps, out, length);
            }
            if (length > 0) {
                Double2 reached = factors * UNSCALE;
                reached_left = static_cast<int32_t>(nearest_integer(reached[0] * 255.0 * 256.0));
                reached_right = static_cast<int32_t>(nearest_integer(reached[1] * 255.0 * 256.0));
                voice->ramp_remaining -= length;
                if (voice->ramp_remaining == 0) {
                    voice->ramp_left_step = 0;
                    voice->ramp_right_step = 0;
                    reached_left = voice->left_volume * 256;
                    reached_right = voice->right_volume * 256;
                }
                voice->current_left = reached_left;
                voice->current_right = reached_right;
            }
        } else if (!out || silent) {
            // Not mixed, or silent, with a swap waiting for the loop's end.
            position += step * static_cast<uint64_t>(length);
        } else {
            double left = voice->left_volume * ONE_255TH;
            double right = voice->right_volume * ONE_255TH;
            Double2 factors = Double2{left, right} * SCALE;
            position = vector_bits == 512   ? mix_plain_widest(data, position, step, factors, out, length)
                       : vector_bits == 256 ? mix_plain_wide(data, position, step, factors, out, length)
                                            : mix_plain(data, position, step, factors, out, length);
        }
        if (out) out += 2 * length;
        remaining -= length;

        if (on_boundary && voice->pending_sample) {
            // The swap waiting for the loop's end: the frames past the end
            // go on from the new sample's loop start.
            sample = voice->pending_sample;
            voice->pending_sample = nullptr;
            voice->sample = sample;
            voice->direction = DIRECTION_FORWARD;
            if (sample->loop_mode == LOOP_NONE || !sample->data) {
                voice->sample = nullptr;
                voice->position = 0;
                voice->position_frac = 0;
                return;
            }
            data = sample->data;
            uint64_t past = position - end;
            start = static_cast<uint64_t>(whole(sample->loop_start));
            end = static_cast<uint64_t>(whole(sample->loop_start + sample->loop_length));
            position = start + past % (end - start);
            continue;
        }
        if (on_boundary && !turn_at_boundary(voice, sample, &position)) {
            voice->sample = nullptr;
            voice->position = 0;
            voice->position_frac = 0;
            return;
        }
    }
    voice->position = static_cast<int32_t>(position >> 32);
    voice->position_frac = static_cast<uint32_t>(position);
}

// Most of the voices are silent at any time: the test for a sample is made
// where the voices are walked, without the cost of a call.
static inline void mix_voice(MixChannel* voice, float* out, int32_t frames) {
    if (voice->sample) mix_sample_voice(voice, voice->sample, out, frames);
}

int32_t mixer_use_vectors(int32_t bits) {
    int32_t widest = widest_vectors();
    vector_bits = bits >= 512 && widest >= 512 ? 512 : bits >= 256 && widest >= 256 ? 256 : 128;
    return vector_bits;
}

ChannelSet mixed_channels = MUSIC_ALL_CHANNELS;

// The stems' float images: stem_channels of stem_frames stereo frames each,
// laid out like the ring's; the block being mixed starts at stem_block_frame
// in them and at stem_block_start in the mix's own floats.
static float* stem_floats = nullptr;
static int32_t stem_channels = 0;
static int32_t stem_frames = 0;
static int32_t stem_block_frame = 0;
static const float* stem_block_start = nullptr;

bool mixer_stems_open(int32_t channels, int32_t frames) {
    mixer_stems_close();
    if (channels < 1 || channels > MAX_CHANNELS || frames < 1) return false;
    stem_floats = static_cast<float*>(calloc(static_cast<size_t>(channels) * frames * 2, sizeof(float)));
    if (!stem_floats) return false;
    stem_channels = channels;
    stem_frames = frames;
    return true;
}

void mixer_stems_close() {
    free(stem_floats);
    stem_floats = nullptr;
    stem_channels = 0;
    stem_frames = 0;
}

void mixer_stems_begin_block(const float* block, int32_t ring_frame, int32_t frames) {
    if (!stem_floats) return;
    stem_block_start = block;
    stem_block_frame = ring_frame;
    for (int32_t c = 0; c < stem_channels; c++)
        memset(stem_floats + (static_cast<size_t>(c) * stem_frames + ring_frame) * 2, 0, sizeof(float) * 2 * frames);
}

const float* mixer_stem_floats(int32_t channel, int32_t ring_frame) {
    if (!stem_floats || channel < 0 || channel >= stem_channels) return nullptr;
    return stem_floats + (static_cast<size_t>(channel) * stem_frames + ring_frame) * 2;
}

void mix_voices(float* buffer, int32_t frames) {
    if (frames < 1 || !buffer) return;
    if (vector_bits == 0) mixer_use_vectors(512);
    int32_t stem_offset = stem_floats ? stem_block_frame * 2 + static_cast<int32_t>(buffer - stem_block_start) : 0;
    // The voices in the order of their numbers: the channels' own, then
    // their partners.
    for (int32_t first = 0; first < MIXED_VOICES; first += MAX_CHANNELS) {
        for (int32_t channel = 0; channel < voice_channels; channel++) {
            MixChannel* voice = &mix_channels[first + channel];
            if (!voice->sample) continue;
            // A channel left out moves on as if mixed, so that its voices are
            // where they would be when it is mixed again.
            if (!channel_set_has(mixed_channels, channel)) {
                mix_voice(voice, nullptr, frames);
                continue;
            }
            if (channel >= stem_channels) {
                mix_voice(voice, buffer, frames);
                continue;
            }
            // The stem: the voice mixed a second time from the same state
            // into its channel's floats alone, which are then what mixing
            // that channel alone gives, bit for bit.
            MixChannel before = *voice;
            mix_voice(voice, buffer, frames);
            *voice = before;
            mix_voice(voice, stem_floats + static_cast<size_t>(channel) * stem_frames * 2 + stem_offset, frames);
        }
    }
}

void advance_voices(int32_t frames) {
    if (frames < 1) return;
    for (int32_t first = 0; first < MIXED_VOICES; first += MAX_CHANNELS)
        for (int32_t channel = 0; channel < voice_channels; channel++)
            mix_voice(&mix_channels[first + channel], nullptr, frames);
}
