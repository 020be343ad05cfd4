/*
 * Checks that a reset headless platform starts its clock at 0.
 */
#include <gtest/gtest.h>
#include "platform/headless/headless.h"
TEST(Smoke, Builds) { headless_reset(); EXPECT_EQ(platform_clock_ms(), 0u); }
