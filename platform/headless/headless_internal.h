// headless_internal.h - what the headless backend's files share: the one
// simulated machine, its injected failures and its scripted destroys. Only
// platform/headless includes this.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/common/flip_loop.h"
#include "platform/headless/headless.h"

struct Override {
    std::vector<uint8_t> bytes;
    bool hidden;
};

struct HeadlessMachine {
    uint32_t clock_ms = 0;
    uint32_t frame_numerator = 1000;
    uint32_t frame_denominator = 60;
    uint32_t frame_remainder = 0;
    FlipLoop flip; // its refresh rate 0: no simulated display
    uint32_t blanks = 0;
    int32_t row_bytes = 1280;
    int fail_step = FAIL_NONE;
    int destroy_step = FAIL_NONE;

    bool window = false;
    std::string title; // the last window's
    bool cursor_shown = true;
    WindowHandler handler = nullptr;
    std::deque<WindowEvent> queue;
    std::vector<ScriptEntry> script;
    size_t script_next = 0;
    uint32_t pump_count = 0;

    bool mode_set = false;
    bool chain = false;
    bool lost = false;
    int lost_restore = RESTORE_OK;
    int restore_calls = 0;
    std::vector<uint32_t> back;
    std::vector<uint32_t> front;
    uint32_t flips = 0;
    int surfaces_made = 0; // offscreen surfaces asked for since the display opened
    FlipHook flip_hook = nullptr;
    void* flip_user = nullptr;

    std::vector<std::string> boxes;
    std::map<std::string, Override> overrides;
};

extern HeadlessMachine headless_machine;

// True when a failure is injected at that step.
bool headless_failing(int step);
// A start-up step has done its work: the scripted destroy comes now, as a
// notification the window gets from inside the call.
void headless_step_done(int step);
// True when a failure of the wave device is injected (its open's step done
// otherwise).
bool headless_wave_open_fails();
