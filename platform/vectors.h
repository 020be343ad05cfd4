// vectors.h - the processor's wide vectors, for the pixel loops (intro/) and
// the mixer (music/): whether this build holds loops for them, and which the
// processor runs. One test for both, so they pick alike. It is the machine's
// and not the operating system's, and the loops need it while compiling, so
// it is a header beside the seam rather than a call through it. Relies on
// the compiler's x86 builtins alone.
#pragma once

#include <cstdint>

// The build holds 256- and 512-bit forms beside the baseline ones: x86-64
// with GCC (or a compiler that speaks its dialect), unless the build asks for
// the baseline loops only (BASELINE_VECTOR_LOOPS_ONLY: the Windows build,
// whose loader has no indirect functions and whose GCC does not align the
// stack for wide vectors).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(BASELINE_VECTOR_LOOPS_ONLY)
#define WIDE_VECTOR_LOOPS 1
#else
#define WIDE_VECTOR_LOOPS 0
#endif

// A loop built for the baseline, 256- and 512-bit forms, the widest the
// processor has picked by the loader when the program starts. GCC only. Under
// ThreadSanitizer it is built once: the pick runs while the program is being
// loaded, before the sanitizer's runtime is ready.
#if WIDE_VECTOR_LOOPS && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define CLONED_VECTOR_LOOPS __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define CLONED_VECTOR_LOOPS
#endif

// The widest vectors, in bits, that this processor runs and this build has
// loops for: 512 (AVX-512 F, DQ, VL and BW), 256 (AVX2 with BMI2) or 128.
inline int32_t widest_vectors() {
#if WIDE_VECTOR_LOOPS
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2")) return 128;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw"))
        return 512;
    return 256;
#else
    return 128;
#endif
}
