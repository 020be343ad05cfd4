// vectors.h - the processor's wide vectors, for the pixel loops (intro/) and
// the mixer (music/): whether this build holds loops for them, and which the
// processor runs. One test for both, so they pick alike. It is the machine's
// and not the operating system's, and the loops need it while compiling, so
// it is a header beside the seam rather than a call through it. Relies on
// the compiler's x86 builtins alone.
#pragma once

#include <cstdint>

// The build holds 256- and 512-bit forms beside the baseline ones: x86-64
// with GCC (or a compiler that speaks its dialect).
#if defined(__x86_64__) && defined(__GNUC__)
#define WIDE_VECTOR_LOOPS 1
#else
#define WIDE_VECTOR_LOOPS 0
#endif

// A loop built for the baseline, 256- and 512-bit forms (x86-64 levels 1, 3
// and 4), the widest the processor runs. On Linux the loader picks when
// the program starts (GCC's clones). Windows programs have no loader's pick:
// there the loop is inlined into each form at its call, written
// IN_WIDEST_FORM(call), and the form is chosen from cpuid once. The stack of
// a 64-bit Windows program is 16-byte aligned and GCC cannot realign it
// there (its unwind tables forbid it), so spilled wide vectors must be
// written with unaligned moves; the Windows tests check the programs' code
// for aligned ones. Under ThreadSanitizer a loop is built once: the pick
// would run while the program is being loaded, before the sanitizer's
// runtime is ready.
#if WIDE_VECTOR_LOOPS && !defined(__clang__) && defined(_WIN32)
#define CLONED_VECTOR_LOOPS __attribute__((always_inline)) inline
#define IN_WIDEST_FORM(call)                                                                                   \
    do {                                                                                                       \
        switch (widest_vector_form()) {                                                                        \
        case 4: [&]() __attribute__((target("arch=x86-64-v4"))) { call; }(); break;                           \
        case 3: [&]() __attribute__((target("arch=x86-64-v3"))) { call; }(); break;                           \
        default: call; break;                                                                                  \
        }                                                                                                      \
    } while (0)
#elif WIDE_VECTOR_LOOPS && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define CLONED_VECTOR_LOOPS __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#define IN_WIDEST_FORM(call) call
#else
#define CLONED_VECTOR_LOOPS
#define IN_WIDEST_FORM(call) call
#endif

// The x86-64 level whose form of a loop runs where the program picks it
// itself: 4 (AVX-512), 3 (AVX2) or 1, by the tests GCC's clones make. Only
// GCC's builds pick so (clang knows no level names in its processor test).
inline int32_t widest_vector_form() {
#if WIDE_VECTOR_LOOPS && !defined(__clang__)
    static const int32_t form = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("x86-64-v4") ? 4 : __builtin_cpu_supports("x86-64-v3") ? 3 : 1;
    }();
    return form;
#else
    return 1;
#endif
}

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
