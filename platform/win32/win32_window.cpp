// win32_window.cpp - the full-screen popup window (its class registered
// with the first one, named by the title), its window procedure, the one
// message per call pump, the cursor and the error box, on plain Win32.
//
// The window procedure turns key-down, size and destroy messages into the
// seam's notifications; everything goes on to DefWindowProcA afterwards, as
// the system expects. A close request destroys the window.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

HWND win32_window = nullptr;

namespace {
char registered_class[256] = ""; // the class name, once registered
WindowHandler handler = nullptr;
bool size_delivered = false; // the window has told its first size

void deliver(int kind, uint32_t key, bool minimized) {
    WindowEvent event = {kind, key, minimized};
    if (handler) handler(event);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_KEYDOWN:
        // wParam already is the virtual-key code; every repeat counts.
        deliver(WINDOW_KEY_DOWN, uint32_t(wparam), false);
        break;
    case WM_SIZE:
        size_delivered = true;
        deliver(WINDOW_SIZE, 0, wparam == SIZE_MINIMIZED);
        break;
    case WM_CLOSE:
        // The same as the default handling, made plain: a close request ends
        // the window, and with it the run.
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        // Forgotten first, so nothing the handler does reaches a dying window.
        if (window == win32_window) win32_window = nullptr;
        deliver(WINDOW_DESTROYED, 0, false);
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
} // namespace

HMODULE win32_module() { return GetModuleHandleA(nullptr); }

// The window kind, registered once with the title as its class name.
static bool register_class(const char* class_name) {
    if (registered_class[0]) return true;
    if (!class_name || !class_name[0] || std::strlen(class_name) >= sizeof(registered_class)) return false;
    WNDCLASSA window_class = {};
    window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = win32_module();
    window_class.hIcon = LoadIconA(win32_module(), "IDI_MAIN_ICON");
    window_class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    window_class.hbrBackground = nullptr; // never erased by the system
    window_class.lpszClassName = class_name;
    if (!RegisterClassA(&window_class)) return false;
    std::strcpy(registered_class, class_name);
    return true;
}

bool platform_window_create(const char* title, WindowHandler window_handler, int* failed_step) {
    if (failed_step) *failed_step = WINDOW_STEP_CLASS;
    if (!register_class(title)) return false;
    if (failed_step) *failed_step = WINDOW_STEP_CREATE;
    if (win32_window) return false;
    // Messages arrive while the window is being made, so the handler is set first.
    handler = window_handler;
    size_delivered = false;
    HWND window = CreateWindowExA(WS_EX_TOPMOST, registered_class, title, WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                  nullptr, win32_module(), nullptr);
    if (!window) return false;
    win32_window = window;
    ShowWindow(window, SW_SHOW); // sends the first WM_SIZE
    if (!win32_window) return false; // destroyed while being shown
    SetForegroundWindow(window);
    SetFocus(window);
    UpdateWindow(window);
    // The seam promises a first size notification; should a window manager
    // not send WM_SIZE on the first show, it is given here.
    if (win32_window && !size_delivered) deliver(WINDOW_SIZE, 0, false);
    if (!win32_window) return false;
    if (failed_step) *failed_step = WINDOW_STEP_NONE;
    return true;
}

void platform_window_destroy() {
    if (win32_window) DestroyWindow(win32_window); // WM_DESTROY reaches the handler
}

void platform_pump_one() {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return;
    // A quit message is dropped: the loops end through the window's
    // notifications, never through the queue.
    if (message.message == WM_QUIT) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

void platform_window_post_close() {
    if (win32_window) PostMessageA(win32_window, WM_CLOSE, 0, 0);
}

void platform_show_cursor(bool shown) { ShowCursor(shown ? TRUE : FALSE); }

void platform_error_box(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    MessageBoxA(win32_window, text, caption, MB_OK | MB_ICONERROR);
}
