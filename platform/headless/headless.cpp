// headless.cpp - the deterministic backend: virtual clock, memory display,
// scripted notifications, injected failures, recorded error boxes.
#include "platform/headless/headless.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <thread>

#include "platform/common/embedded.h"
#include "platform/common/flip_loop.h"
#include "platform/common/memory_surface.h"

namespace {

// Plays a whole machine from one global state, so that a run repeats exactly: time moves by
// blanks, script entries and the controls, not by waiting. A pump first applies the script entries
// whose flip count has been reached, then hands at most one queued event to the window's handler.
// A flip shows the back page, counts itself and calls the hook, and that count is what brings the
// next script entries due. Start-up steps ask whether they are to fail before doing their work.
// The state has no lock; only the sleep divisor is made for use from two threads.
struct Override {
    std::vector<uint8_t> bytes;
    bool hidden;
};

// Everything a reset must forget lives here with its starting value, so assigning a fresh Machine
// is the whole reset. A new field needs an initializer for the same reason.
struct Machine {
    uint32_t clock_ms = 0;
    // Milliseconds per blank as a fraction, 1000/60 at first; the remainder carries what whole
    // milliseconds cannot hold from one blank to the next.
    uint32_t frame_numerator = 1000;
    uint32_t frame_denominator = 60;
    uint32_t frame_remainder = 0;
    FlipLoop flip; // its refresh rate 0: no simulated display
    uint32_t blanks = 0;
    int32_t row_bytes = 1280;
    int fail_step = FAIL_NONE;
    int destroy_step = FAIL_NONE;

    bool window = false;
    bool cursor_shown = true;
    WindowHandler handler = nullptr;
    std::deque<WindowEvent> queue;
    std::vector<ScriptEntry> script;
    size_t script_next = 0;
    uint32_t pump_count = 0;

    bool device = false;
    bool modes = false;
    bool mode_set = false;
    bool chain = false;
    bool lost = false;
    int lost_restore = RESTORE_OK;
    int restore_calls = 0;
    std::vector<uint32_t> back;
    std::vector<uint32_t> front;
    uint32_t flips = 0;
    FlipHook flip_hook = nullptr;
    void* flip_user = nullptr;

    std::vector<std::string> boxes;
    std::map<std::string, Override> overrides;
};

Machine machine;

// With no failure set this is true for FAIL_NONE itself, so a caller whose step may be FAIL_NONE
// must rule that out first.
bool failing(int step) { return machine.fail_step == step; }

} // namespace

void platform_window_destroy();

// A start-up step has done its work: the scripted destroy comes now, as a
// notification the window gets from inside the call.
static void step_done(int step) {
    if (machine.destroy_step != step) return;
    // Cleared before the window goes, so the destroy happens once even if the handler runs further
    // steps from inside the notification.
    machine.destroy_step = FAIL_NONE;
    platform_window_destroy();
}

// More than a question: when the open is not to fail, asking also carries out a destroy scripted
// for this step.
bool headless_wave_open_fails() {
    if (failing(FAIL_WAVE_OPEN)) return true;
    step_done(FAIL_WAVE_OPEN);
    return false;
}

// ---------------------------------------------------------------------------
// Controls

void headless_reset(uint32_t start_ms) {
    // Drops the script, hook, overrides and window without telling the handler. Controls set
    // earlier are lost, and pointers into the back page or an override's bytes no longer hold.
    machine = Machine();
    machine.clock_ms = start_ms;
    headless_set_sleep_divisor(1);
}

void headless_set_frame_time(uint32_t numerator, uint32_t denominator) {
    machine.frame_numerator = numerator;
    machine.frame_denominator = denominator ? denominator : 1;
    machine.frame_remainder = 0;
}

void headless_set_refresh(uint32_t hz) {
    machine.flip.refresh_hz = hz;
    machine.flip.pacing = FlipPacing();
    if (hz) headless_set_frame_time(1000, hz);
}

uint32_t headless_blank_count() { return machine.blanks; }

void headless_set_clock(uint32_t ms) { machine.clock_ms = ms; }
void headless_advance_clock(uint32_t ms) { machine.clock_ms += ms; }

void headless_set_row_bytes(int32_t row_bytes) {
    if (row_bytes < 1280) row_bytes = 1280;
    // Rounded down to whole four-byte pixels: 1287 becomes 1284. The pages get their size from
    // this when the display opens, while locking and reading use the current value, so set it
    // before the open.
    machine.row_bytes = row_bytes & ~3;
}

void headless_fail_step(int step) { machine.fail_step = step; }
void headless_destroy_at_step(int step) { machine.destroy_step = step; }

void headless_script(const ScriptEntry& entry) {
    // Kept in order of their flip counts, earlier entries first among equals.
    auto& script = machine.script;
    // Walks back from the end past later entries only: with 0, 5, 5, 9 waiting, a new 5 lands just
    // before the 9. It stops at script_next, so an entry for a flip count already passed is still
    // ahead of the reader and runs at the next pump.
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
    // Null data hides the name, even one in the built-in table. Otherwise the bytes are copied, so
    // the caller's buffer may go afterwards; setting the same name again replaces them and can
    // move the memory found earlier.
    entry.hidden = data == nullptr;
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
    // Rows in the page may be wider than the picture: at 1536 bytes the pitch is 384 pixels, of
    // which the first 320 are copied.
    int32_t pitch = machine.row_bytes / 4;
    for (int y = 0; y < 240; y++)
        std::memcpy(&page[y * 320], &machine.front[size_t(y) * pitch], 320 * 4);
    return page;
}

// ---------------------------------------------------------------------------
// Window

bool platform_window_create(const char*, WindowHandler handler, int* failed_step) {
    int failed = WINDOW_STEP_NONE;
    if (failing(FAIL_WINDOW_CLASS)) {
        failed = WINDOW_STEP_CLASS;
    } else {
        step_done(FAIL_WINDOW_CLASS);
        if (failing(FAIL_WINDOW_CREATE)) failed = WINDOW_STEP_CREATE;
    }
    if (failed_step) *failed_step = failed;
    if (failed != WINDOW_STEP_NONE) return false;
    machine.window = true;
    machine.handler = handler;
    // The handler gets this first size event from inside the call, before the caller knows that
    // the window exists.
    WindowEvent shown = {WINDOW_SIZE, 0, false};
    handler(shown);
    return true;
}

void platform_window_destroy() {
    if (!machine.window) return;
    // The window is marked gone and its events are dropped before the handler hears of it, so a
    // handler that destroys the window again returns at the check above instead of recursing.
    machine.window = false;
    machine.queue.clear();
    WindowEvent destroyed = {WINDOW_DESTROYED, 0, false};
    if (machine.handler) machine.handler(destroyed);
}

static void apply_script() {
    auto& script = machine.script;
    while (machine.script_next < script.size() && script[machine.script_next].flips <= machine.flips) {
        // The index moves on before the entry acts, because a destroy calls the handler from here
        // and a nested pump must not run the same entry twice.
        const ScriptEntry& entry = script[machine.script_next++];
        switch (entry.what) {
        case SCRIPT_KEY: machine.queue.push_back({WINDOW_KEY_DOWN, entry.value, false}); break;
        case SCRIPT_MINIMIZE: machine.queue.push_back({WINDOW_SIZE, 0, true}); break;
        case SCRIPT_RESTORE: machine.queue.push_back({WINDOW_SIZE, 0, false}); break;
        case SCRIPT_CLOSE: machine.queue.push_back({WINDOW_DESTROYED, 0, false}); break;
        case SCRIPT_DESTROY: platform_window_destroy(); break;
        case SCRIPT_CLOCK_ADVANCE: machine.clock_ms += entry.value; break;
        case SCRIPT_LOSE: machine.lost = true; machine.lost_restore = RESTORE_OK; break;
        case SCRIPT_LOSE_WRONG_MODE: machine.lost = true; machine.lost_restore = RESTORE_WRONG_MODE; break;
        case SCRIPT_LOSE_FAIL: machine.lost = true; machine.lost_restore = RESTORE_FAILED; break;
        default: break;
        }
    }
}

void platform_pump_one() {
    machine.pump_count++;
    apply_script();
    // Checked after the script, which may just have destroyed the window; events pushed by later
    // entries of the same pass then have no one to go to.
    if (machine.queue.empty() || !machine.window) return;
    // Copied and removed before the handler runs, since the handler may destroy the window and so
    // clear the queue.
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

// ---------------------------------------------------------------------------
// Clock

uint32_t platform_clock_ms() { return machine.clock_ms; }

// ---------------------------------------------------------------------------
// Display

// The injected failures of the open's steps come in the steps' own order.
static_assert(FAIL_DISPLAY_ROW_BYTES - FAIL_DISPLAY_CREATE == DISPLAY_STEP_ROW_BYTES - DISPLAY_STEP_DEVICE,
              "one injectable failure per step of the display's open");

int32_t platform_display_open(int width, int height, int* failed_step) {
    for (int step = DISPLAY_STEP_DEVICE; step <= DISPLAY_STEP_ROW_BYTES; step++) {
        const int injected = FAIL_DISPLAY_CREATE + (step - DISPLAY_STEP_DEVICE);
        // A failing step stops before its own work but leaves the earlier steps' flags set;
        // platform_display_close clears them. A size other than 320 by 240 is refused at the mode
        // step, with or without an injected failure.
        if (failing(injected) || (step == DISPLAY_STEP_MODE && (width != 320 || height != 240))) {
            if (failed_step) *failed_step = step;
            return 0;
        }
        switch (step) {
        case DISPLAY_STEP_DEVICE: machine.device = true; break;
        case DISPLAY_STEP_MODES: machine.modes = true; break;
        case DISPLAY_STEP_MODE: machine.mode_set = true; break;
        case DISPLAY_STEP_CHAIN:
            machine.chain = true;
            machine.lost = false;
            // Sized by the row bytes, not the width: 1280 bytes give 320 * 240 pixels, wider rows
            // give more. Both pages start black and equal in size.
            machine.back.assign(size_t(machine.row_bytes / 4) * 240, 0);
            machine.front.assign(machine.back.size(), 0);
            break;
        default: break;
        }
        step_done(injected);
    }
    if (failed_step) *failed_step = DISPLAY_STEP_NONE;
    return machine.row_bytes;
}

// The last page shown stays for headless_front_page.
void platform_display_close() {
    machine.device = false;
    machine.modes = false;
    machine.mode_set = false;
    machine.chain = false;
    machine.back.clear();
}

bool platform_back_lock(uint32_t** pixels, int32_t* row_bytes) {
    if (!machine.chain || machine.back.empty()) return false;
    *pixels = machine.back.data();
    *row_bytes = machine.row_bytes;
    return true;
}

void platform_back_unlock() {}

// The next blank of the display comes: the clock moves on by one frame time.
// Its time on the display's own clock, counted in blanks from the reset.
static int64_t next_blank() {
    const uint32_t hz = machine.flip.refresh_hz;
    int64_t now_us = hz ? int64_t(machine.blanks) * 1000000 / hz : 0;
    machine.blanks++;
    // At 1000/60 three blanks add 16, 17 and 17 ms, with remainders 40, 20 and 0: exactly 50 ms,
    // where plain division would give 48 and drift.
    machine.frame_remainder += machine.frame_numerator;
    machine.clock_ms += machine.frame_remainder / machine.frame_denominator;
    machine.frame_remainder %= machine.frame_denominator;
    return now_us;
}

// A copy, not a swap: the back page keeps its picture after the flip.
static void show_back() { machine.front = machine.back; }

void platform_flip() {
    if (!machine.chain) return;
    // Without a display every flip presents at once, a frame time later; with
    // one, each blank is decided before it comes, as the real backends do.
    static const FlipOps ops = {nullptr, nullptr, show_back, next_blank, nullptr};
    if (machine.flip.refresh_hz) {
        flip_loop_run(&machine.flip, ops);
    } else {
        next_blank();
        show_back();
    }
    // The hook gets the index counted from 0, but the count has already moved on: during the first
    // call headless_flip_count returns 1.
    uint32_t flip_index = machine.flips++;
    if (machine.flip_hook) machine.flip_hook(machine.front.data(), machine.row_bytes, flip_index, machine.flip_user);
}

bool platform_display_is_lost() { return machine.lost; }

int platform_display_restore() {
    machine.restore_calls++;
    int result = machine.lost_restore;
    // Any other result leaves the display lost, so further tries give the same answer until a
    // script entry changes it or the display is opened again.
    if (result == RESTORE_OK) machine.lost = false;
    return result;
}

PlatformSurface* platform_surface_create(int width, int height) {
    // The n-th picture of a start-up is told apart by its size.
    static const int sizes[7][2] = {{256, 256}, {320, 100}, {166, 65}, {260, 736}, {320, 140}, {320, 240}, {170, 8}};
    int step = FAIL_NONE;
    for (int n = 0; n < 7; n++)
        if (sizes[n][0] == width && sizes[n][1] == height) step = FAIL_SURFACE_1 + n;
    // Sizes outside the table keep FAIL_NONE and are neither failed nor followed by a destroy;
    // without the test they would match the idle setting and all fail. A 166 by 65 picture is n =
    // 2, thus FAIL_SURFACE_1 + 2.
    if (step != FAIL_NONE && failing(step)) return nullptr;
    PlatformSurface* surface = memory_surface_create(width, height);
    if (surface && step != FAIL_NONE) step_done(step);
    return surface;
}

PlatformSurface* headless_surface_over(uint32_t* pixels, int width, int height) {
    return memory_surface_over(pixels, width, height);
}

// ---------------------------------------------------------------------------
// Resources

bool platform_resource_find(const char* name, const uint8_t** data, size_t* size) {
    if (!name) return false;
    // Overrides come before the built-in table. The pointer given out for one is into its own
    // bytes, so it lasts only until that name is overridden again or the machine is reset.
    auto found = machine.overrides.find(name);
    if (found != machine.overrides.end()) {
        if (found->second.hidden) return false;
        *data = found->second.bytes.data();
        *size = found->second.bytes.size();
        return true;
    }
    const EmbeddedResource* resource = embedded_find(name);
    if (!resource) return false;
    *data = resource->data;
    *size = resource->size;
    return true;
}

// ---------------------------------------------------------------------------
// Threads

void platform_raise_thread_priority() {}

// Read by the mixing thread while the test's thread may set it.
static std::atomic<uint32_t> sleep_divisor{1};

// Kept outside Machine because an atomic cannot be assigned, which the reset relies on. Zero
// becomes 1, as the sleep divides by it.
void headless_set_sleep_divisor(uint32_t divisor) { sleep_divisor.store(divisor ? divisor : 1); }

void platform_sleep_ms(uint32_t ms) {
    // Real time, unlike the virtual clock, which does not move here: 10 ms with a divisor of 4
    // sleeps for 2500 microseconds. The product is taken in 64 bits so that long sleeps do not
    // overflow.
    std::this_thread::sleep_for(std::chrono::microseconds(uint64_t(ms) * 1000 / sleep_divisor.load()));
}
