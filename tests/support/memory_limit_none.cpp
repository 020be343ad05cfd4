// memory_limit_none.cpp - for the builds that cannot cap their memory, so the
// cap is refused and the tests that need an allocation to fail skip
// themselves. Windows caps a process's memory only through a job object, a cap
// that cannot be lifted again and that Wine accepts and ignores (an
// allocation past it still succeeds there); WebAssembly has no address-space
// limit a test could set (setrlimit is accepted and changes nothing).
#include "tests/support/memory_limit.h"

bool memory_limit_set(uint64_t) { return false; }

void memory_limit_clear() {}
