// headless_window.cpp - the deterministic backend's window: notifications
// come from the script, one per pump; error boxes are recorded; the clock is
// virtual (it moves with the flips and the script).
#include "platform/headless/headless_internal.h"

bool platform_window_create(const char*, WindowHandler handler, int* failed_step) {
    int failed = WINDOW_STEP_NONE;
    if (headless_failing(FAIL_WINDOW_CLASS)) {
        failed = WINDOW_STEP_CLASS;
    } else {
        headless_step_done(FAIL_WINDOW_CLASS);
        if (headless_failing(FAIL_WINDOW_CREATE)) failed = WINDOW_STEP_CREATE;
    }
    if (failed_step) *failed_step = failed;
    if (failed != WINDOW_STEP_NONE) return false;
    headless_machine.window = true;
    headless_machine.handler = handler;
    WindowEvent shown = {WINDOW_SIZE, 0, false};
    handler(shown);
    return true;
}

void platform_window_destroy() {
    if (!headless_machine.window) return;
    headless_machine.window = false;
    headless_machine.queue.clear();
    WindowEvent destroyed = {WINDOW_DESTROYED, 0, false};
    if (headless_machine.handler) headless_machine.handler(destroyed);
}

static void apply_script() {
    auto& script = headless_machine.script;
    while (headless_machine.script_next < script.size() && script[headless_machine.script_next].flips <= headless_machine.flips) {
        const ScriptEntry& entry = script[headless_machine.script_next++];
        switch (entry.what) {
        case SCRIPT_KEY: headless_machine.queue.push_back({WINDOW_KEY_DOWN, entry.value, false}); break;
        case SCRIPT_MINIMIZE: headless_machine.queue.push_back({WINDOW_SIZE, 0, true}); break;
        case SCRIPT_RESTORE: headless_machine.queue.push_back({WINDOW_SIZE, 0, false}); break;
        case SCRIPT_CLOSE: headless_machine.queue.push_back({WINDOW_DESTROYED, 0, false}); break;
        case SCRIPT_DESTROY: platform_window_destroy(); break;
        case SCRIPT_CLOCK_ADVANCE: headless_machine.clock_ms += entry.value; break;
        case SCRIPT_LOSE: headless_machine.lost = true; headless_machine.lost_restore = RESTORE_OK; break;
        case SCRIPT_LOSE_WRONG_MODE: headless_machine.lost = true; headless_machine.lost_restore = RESTORE_WRONG_MODE; break;
        case SCRIPT_LOSE_FAIL: headless_machine.lost = true; headless_machine.lost_restore = RESTORE_FAILED; break;
        default: break;
        }
    }
}

void platform_pump_one() {
    headless_machine.pump_count++;
    apply_script();
    if (headless_machine.queue.empty() || !headless_machine.window) return;
    WindowEvent event = headless_machine.queue.front();
    headless_machine.queue.pop_front();
    // A close request destroys the window, as the desktop's default does.
    if (event.kind == WINDOW_DESTROYED) {
        platform_window_destroy();
        return;
    }
    if (headless_machine.handler) headless_machine.handler(event);
}

void platform_window_post_close() {}

void platform_show_cursor(bool shown) { headless_machine.cursor_shown = shown; }

void platform_error_box(const char* text, const char*) {
    headless_machine.boxes.push_back(text);
}

uint32_t platform_clock_ms() { return headless_machine.clock_ms; }
