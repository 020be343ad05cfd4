// memory_limit_web.cpp - WebAssembly has no address-space cap a test could
// set (setrlimit is accepted and changes nothing), so the cap is refused.
#include "tests/support/memory_limit.h"

bool memory_limit_set(uint64_t) { return false; }

void memory_limit_clear() {}
