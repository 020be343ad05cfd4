// clock.cpp - the microsecond clock (clock.h).
#include "platform/common/clock.h"

#include <chrono>

// Reads the steady clock in whole microseconds, so setting the system time moves nothing.
int64_t clock_us() {
    auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return int64_t(std::chrono::duration_cast<std::chrono::microseconds>(since_start).count());
}
