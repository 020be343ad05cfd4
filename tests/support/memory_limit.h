// memory_limit.h - caps the memory a test process may hold, to see an
// allocation fail. One source file per system, chosen when linking; where the
// system gives no such cap (Windows, and Wine), the cap is refused.
#pragma once

#include <cstdint>

// Caps the process's address space at bytes; false when it cannot.
bool memory_limit_set(uint64_t bytes);

// Lifts the cap again.
void memory_limit_clear();
