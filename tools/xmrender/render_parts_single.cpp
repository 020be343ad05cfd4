// render_parts_single.cpp - for systems without fork (Windows): no part runs
// apart, and xmrender renders the whole file in its own process.
#include "tools/xmrender/render_parts.h"

const bool PARTS_IN_PROCESSES = false;

int64_t part_process_start(PartBody, void*) { return -1; }

bool part_process_wait(int64_t) { return false; }
