// random.cpp - the seeded generator that picks the tunnel's start speeds.
//
// The C library's own generator differs from one system to the next, so the
// same seed would start the intro differently on Windows and on Linux. This
// is an additive lagged-Fibonacci generator of our own, seeded through the
// minimal-standard multiplier and warmed up over 310 steps, which gives the
// sequence the GNU C library's rand gives for the same seed: the speeds of
// every start stay as they were on Linux, and are now the same everywhere.
#include "shell/shell.h"

enum { LONG_LAG = 31, SHORT_LAG = 3, WARM_UP = 310 };

static uint32_t state[LONG_LAG];
static int front = 0; // state[front] is the oldest word, LONG_LAG steps back

// One step: the word LONG_LAG back plus the word SHORT_LAG back, modulo 2^32.
static uint32_t step() {
    uint32_t next = state[front] + state[(front + LONG_LAG - SHORT_LAG) % LONG_LAG];
    state[front] = next;
    front = (front + 1) % LONG_LAG;
    return next;
}

void random_seed(uint32_t seed) {
    // Seed 0 would leave every word 0.
    int32_t word = seed == 0 ? 1 : int32_t(seed);
    state[0] = uint32_t(word);
    for (int i = 1; i < LONG_LAG; i++) {
        // 16807 * word modulo 2^31 - 1, without overflow (Schrage's method).
        int32_t high = word / 127773, low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0) word += 2147483647;
        state[i] = uint32_t(word);
    }
    front = SHORT_LAG; // the first sum is written over the fourth word
    for (int i = 0; i < WARM_UP; i++) step();
}

int32_t random_next() { return int32_t(step() >> 1); }
