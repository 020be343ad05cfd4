// clock.h - the microsecond clock the backends pace their flips by: steady,
// counting up from any origin. On the standard library's steady clock (on
// Windows the performance counter under it, through the threads library).
#pragma once

#include <cstdint>

int64_t clock_us();
