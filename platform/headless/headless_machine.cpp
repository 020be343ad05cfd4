// machine.cpp - the deterministic backend's machine and its
// controls: a fresh start, the clock's and the display's settings, injected
// failures and destroys, the script, and what happened.
#include <cstring>

#include "platform/headless/headless_internal.h"

// Holds the one simulated machine and the controls that set it up and read it back. Most setters
// only store a value, which takes effect later when the platform calls open, flip or pump. The
// start-up steps ask headless_failing before their work and call headless_step_done after it, and
// that second call may destroy the window from inside the step.
HeadlessMachine headless_machine;
static HeadlessMachine& machine = headless_machine;

bool headless_failing(int step) { return machine.fail_step == step; }

void headless_step_done(int step) {
    if (machine.destroy_step != step) return;
    // Cleared before the destroy, so the request fires once even if the handler starts another
    // step.
    machine.destroy_step = FAIL_NONE;
    platform_window_destroy();
}

bool headless_wave_open_fails() {
    if (headless_failing(FAIL_WAVE_OPEN)) return true;
    headless_step_done(FAIL_WAVE_OPEN);
    return false;
}

void headless_reset(uint32_t start_ms) {
    machine = HeadlessMachine();
    machine.clock_ms = start_ms;
    headless_set_sleep_divisor(1);
}

void headless_set_frame_time(uint32_t numerator, uint32_t denominator) {
    machine.frame_numerator = numerator;
    // The flip divides by this, so zero becomes 1. With 1000 / 60 the clock moves 16, 17, 17 ms,
    // exactly 50 over three flips.
    machine.frame_denominator = denominator ? denominator : 1;
    machine.frame_remainder = 0;
}

void headless_set_refresh(uint32_t hz) {
    machine.flip.refresh_hz = hz;
    machine.flip.pacing = FlipPacing();
    // With hz 0 the earlier frame time stays in force.
    if (hz) headless_set_frame_time(1000, hz);
}

uint32_t headless_blank_count() { return machine.blanks; }

void headless_set_clock(uint32_t ms) { machine.clock_ms = ms; }
void headless_advance_clock(uint32_t ms) { machine.clock_ms += ms; }

void headless_set_row_bytes(int32_t row_bytes) {
    if (row_bytes < 1280) row_bytes = 1280;
    // Rounds down to whole pixels: 1287 gives 1284. The page buffers get their size from this when
    // the display opens, so set it before then.
    machine.row_bytes = row_bytes & ~3;
}

void headless_fail_step(int step) { machine.fail_step = step; }
void headless_destroy_at_step(int step) { machine.destroy_step = step; }

void headless_script(const ScriptEntry& entry) {
    // Kept in order of their flip counts, earlier entries first among equals.
    auto& script = machine.script;
    // Searches back from the end but not past entries already applied. With 1, 3, 5 pending, a new
    // 3 lands before the 5; an entry whose count has already passed runs at the next pump.
    size_t i = script.size();
    while (i > machine.script_next && script[i - 1].flips > entry.flips) i--;
    script.insert(script.begin() + i, entry);
}

void headless_set_flip_hook(FlipHook hook, void* user) {
    machine.flip_hook = hook;
    machine.flip_user = user;
}

void headless_override_resource(const char* name, const uint8_t* data, size_t size) {
    Override& entry = machine.overrides[name];
    entry.hidden = data == nullptr;
    // The bytes are copied, so the caller may free its own; null data gives an empty range.
    entry.bytes.assign(data, data ? data + size : data);
}

const std::vector<std::string>& headless_error_boxes() { return machine.boxes; }
uint32_t headless_flip_count() { return machine.flips; }
uint32_t headless_pump_count() { return machine.pump_count; }
bool headless_window_exists() { return machine.window; }
bool headless_display_exists() { return machine.mode_set; }
bool headless_cursor_shown() { return machine.cursor_shown; }
int headless_restore_calls() { return machine.restore_calls; }

std::vector<uint32_t> headless_front_page() {
    std::vector<uint32_t> page(320 * 240, 0);
    if (machine.front.empty()) return page;
    int32_t pitch = machine.row_bytes / 4;
    // Row by row, since rows may be longer than 320 pixels: at 1288 bytes, row 1 starts at pixel
    // 322.
    for (int y = 0; y < 240; y++)
        std::memcpy(&page[y * 320], &machine.front[size_t(y) * pitch], 320 * 4);
    return page;
}
