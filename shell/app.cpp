// app.cpp - the program's start-up order, its window procedure and its one
// failure path. Main thread only.
#include <cstring>

#include "display/display.h"
#include "intro/intro.h"
#include "intro/tables.h"
#include "shell/shell.h"

static const char* const WINDOW_TITLE = "Brontavel / Quorimanth";

// The window's title: the resource TITLE (UTF-8) when the assets carry one
// (the line "title TEXT" in their list), else the intro's own. A title
// longer than the buffer is cut before the character that would not fit.
static const char* window_title() {
    static char title[256];
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!platform_resource_find("TITLE", &data, &size) || size == 0) return WINDOW_TITLE;
    if (size > sizeof title - 1) {
        size = sizeof title - 1;
        while (size > 0 && (data[size] & 0xC0) == 0x80) size--;
    }
    std::memcpy(title, data, size);
    title[size] = '\0';
    return title;
}

bool main_window = false;
bool app_done = false;
bool app_active = false;
bool exit_requested = false;
bool show_fps = false;
bool window_destroyed = false;
int8_t rotate_speed = 1;
int8_t move_speed = 1;

void shell_reset() {
    main_window = false;
    app_done = false;
    app_active = false;
    exit_requested = false;
    show_fps = false;
    window_destroyed = false;
    rotate_speed = 1;
    move_speed = 1;
}

void choose_speeds(uint32_t seed) {
    random_seed(seed);
    rotate_speed = (random_next() % 100 < 50) ? -1 : 1;
    move_speed = (random_next() % 100 < 50) ? -1 : 1;
}

int app_main() {
    shell_reset();
    intro_reset();

    build_tables();
    if (!create_main_window()) return 0;
    if (!display_init()) return 0;
    // Only the low 8 bits of the clock seed the generator: 256 possible starts.
    choose_speeds(platform_clock_ms() & 0xFF);
    if (!start_music()) return 0;
    // A window closed while the music started (the display was released with
    // it): the start-up did not complete and the intro does not run. A close
    // while the display starts already made display_init return false.
    if (window_destroyed) {
        stop_music();
        return 0;
    }
    intro_run();
    // Never handled: the process ends when this returns.
    platform_window_post_close();
    return 1;
}

bool create_main_window() {
    platform_show_cursor(false);
    // The window is marked as existing before it is created, because creating
    // it already delivers its first size notification.
    main_window = true;
    int failed_step = WINDOW_STEP_NONE;
    if (!platform_window_create(window_title(), window_proc, &failed_step)) {
        main_window = false;
        if (failed_step == WINDOW_STEP_CLASS) return fatal_error("Failed To Register The Window Class.");
        return fatal_error("Error: -> CreateWindowEx <-\n");
    }
    return true;
}

static void handle_key(uint32_t key) {
    switch (key) {
    case KEY_ESCAPE: exit_requested = true; break;
    case KEY_SPACE: show_fps = !show_fps; break;
    case KEY_LEFT: if (rotate_speed < 3) rotate_speed++; break;
    case KEY_RIGHT: if (rotate_speed > -3) rotate_speed--; break;
    case KEY_UP: if (move_speed > -3) move_speed--; break;
    case KEY_DOWN: if (move_speed < 3) move_speed++; break;
    default: break;
    }
}

void window_proc(const WindowEvent& event) {
    switch (event.kind) {
    case WINDOW_DESTROYED:
        app_done = true;
        main_window = false;
        window_destroyed = true;
        display_release();
        break;
    case WINDOW_SIZE: app_active = !event.minimized; break;
    case WINDOW_KEY_DOWN: handle_key(event.key); break;
    default: break;
    }
}

void pump_one_message() { platform_pump_one(); }

bool fatal_error(const char* text) {
    display_restore_desktop();
    platform_show_cursor(true);
    display_release();
    platform_error_box(text, "ERROR");
    if (main_window) platform_window_destroy();
    return false;
}
