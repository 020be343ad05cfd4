// memory_limit_win32.cpp - Windows has no cap on one process's address space
// that Wine enforces (a job object's memory limit is accepted and ignored
// there), so tests that need an allocation to fail skip themselves.
#include "tests/support/memory_limit.h"

bool memory_limit_set(uint64_t) { return false; }

void memory_limit_clear() {}
