// headless_window.cpp - the deterministic backend's window: notifications
// come from the script, one per pump; error boxes are recorded; the clock is
// virtual (it moves with the flips and the script).
#include "platform/headless/headless_internal.h"

// Runs the window side of the simulated machine. Each pump applies the script entries that are
// due, then takes at most one event off the queue for the handler. Some entries queue an event,
// while others change the clock, the display or the window at once. Everything runs on the
// caller's stack, so the handler is called from inside create, destroy and pump.
static HeadlessMachine& machine = headless_machine;

bool platform_window_create(const char* title, WindowHandler handler, int* failed_step) {
    int failed = WINDOW_STEP_NONE;
    if (headless_failing(FAIL_WINDOW_CLASS)) {
        failed = WINDOW_STEP_CLASS;
    } else {
        headless_step_done(FAIL_WINDOW_CLASS);
        if (headless_failing(FAIL_WINDOW_CREATE)) failed = WINDOW_STEP_CREATE;
    }
    if (failed_step) *failed_step = failed;
    if (failed != WINDOW_STEP_NONE) return false;
    machine.window = true;
    machine.title = title ? title : "";
    machine.handler = handler;
    // The handler gets a first size event before creation returns, so it must be non-null and
    // ready by then.
    WindowEvent shown = {WINDOW_SIZE, 0, false};
    handler(shown);
    return true;
}

const std::string& headless_window_title() { return machine.title; }

void platform_window_destroy() {
    if (!machine.window) return;
    // Marked gone before the handler runs, so a destroy called from the handler returns at once
    // and the notification comes only once.
    machine.window = false;
    machine.queue.clear();
    WindowEvent destroyed = {WINDOW_DESTROYED, 0, false};
    if (machine.handler) machine.handler(destroyed);
}

static void apply_script() {
    auto& script = machine.script;
    // All due entries run in one pump: after 2 flips, entries for 0 and 2 apply and one for 3
    // waits.
    while (machine.script_next < script.size() && script[machine.script_next].flips <= machine.flips) {
        const ScriptEntry& entry = script[machine.script_next++];
        switch (entry.what) {
        case SCRIPT_KEY: machine.queue.push_back({WINDOW_KEY_DOWN, entry.value, false}); break;
        case SCRIPT_MINIMIZE: machine.queue.push_back({WINDOW_SIZE, 0, true}); break;
        case SCRIPT_RESTORE: machine.queue.push_back({WINDOW_SIZE, 0, false}); break;
        // Waits its turn behind events already queued, whereas SCRIPT_DESTROY acts now and drops
        // them.
        case SCRIPT_CLOSE: machine.queue.push_back({WINDOW_DESTROYED, 0, false}); break;
        case SCRIPT_DESTROY: platform_window_destroy(); break;
        case SCRIPT_CLOCK_ADVANCE: machine.clock_ms += entry.value; break;
        case SCRIPT_LOSE: machine.lost = true; machine.lost_restore = RESTORE_OK; break;
        // The display stays lost after each restore call, until a later SCRIPT_LOSE lets one
        // succeed.
        case SCRIPT_LOSE_WRONG_MODE: machine.lost = true; machine.lost_restore = RESTORE_WRONG_MODE; break;
        case SCRIPT_LOSE_FAIL: machine.lost = true; machine.lost_restore = RESTORE_FAILED; break;
        default: break;
        }
    }
}

void platform_pump_one() {
    machine.pump_count++;
    apply_script();
    // Tested after the script, which may have just destroyed the window.
    if (machine.queue.empty() || !machine.window) return;
    WindowEvent event = machine.queue.front();
    machine.queue.pop_front();
    // A close request destroys the window, as the desktop's default does.
    if (event.kind == WINDOW_DESTROYED) {
        platform_window_destroy();
        return;
    }
    if (machine.handler) machine.handler(event);
}

void platform_window_post_close() {}

void platform_show_cursor(bool shown) { machine.cursor_shown = shown; }

void platform_error_box(const char* text, const char*) {
    machine.boxes.push_back(text);
}

uint32_t platform_clock_ms() { return machine.clock_ms; }
