// headless_thread.cpp - what the deterministic backend gives the threads
// (platform/common/posix_thread.cpp starts them): no priority, and sleeps
// that a long run may shorten.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/headless/headless.h"

void platform_raise_thread_priority() {}

// Read by the mixing thread while the test's thread may set it.
static std::atomic<uint32_t> sleep_divisor{1};

void headless_set_sleep_divisor(uint32_t divisor) { sleep_divisor.store(divisor ? divisor : 1); }

void platform_sleep_ms(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::microseconds(uint64_t(ms) * 1000 / sleep_divisor.load()));
}
