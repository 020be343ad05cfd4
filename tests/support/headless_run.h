// headless_run.h - shared set-up for tests that run the real intro headless.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/headless/headless.h"

// A 24-bit bitmap resource (no file header) whose pixel (x, y) is color(x, y).
std::vector<uint8_t> make_bitmap24(int width, int height, uint32_t (*color)(int x, int y));

// A fresh headless machine (clock at start_ms) whose seven pictures are
// replaced by small patterned stand-ins, so a test does not depend on the art.
void fresh_machine_with_stand_ins(uint32_t start_ms = 0);

// The stand-in colour of pixel (x, y): never black, different on every row.
uint32_t stand_in_color(int x, int y);

// Queues a scripted happening after the given number of flips.
void script_at(uint32_t flips, int what, uint32_t value = 0);
