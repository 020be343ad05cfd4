// memory_limit_posix.cpp - the address-space cap through setrlimit(RLIMIT_AS).
#include "tests/support/memory_limit.h"

#include <sys/resource.h>

static rlimit saved_limit;
static bool saved = false;

bool memory_limit_set(uint64_t bytes) {
    // Read only once, so a second cap cannot replace the original limits with capped ones.
    if (!saved && getrlimit(RLIMIT_AS, &saved_limit) != 0) return false;
    saved = true;
    rlimit tight = saved_limit;
    // Only the soft limit changes, since an unprivileged process cannot raise a lowered hard limit
    // again.
    tight.rlim_cur = bytes;
    return setrlimit(RLIMIT_AS, &tight) == 0;
}

void memory_limit_clear() {
    if (saved) setrlimit(RLIMIT_AS, &saved_limit);
}
