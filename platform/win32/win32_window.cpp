// win32_window.cpp - the program's window (its class registered with the
// first one, named by the title): a full-screen popup, or with Alt+Enter a
// framed resizable one; its window procedure, the one message per call
// pump, the cursor and the error box, on plain Win32.
//
// The window procedure turns key-down, size and destroy messages into the
// seam's notifications; everything goes on to DefWindowProcW afterwards, as
// the system expects. The window is a Unicode one, so its title, UTF-8 on
// the seam, shows any letter. A close request destroys the window. Alt+Enter is the
// window's own: it asks the display for the other presentation and reaches
// no handler.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

HWND win32_window = nullptr;
bool win32_windowed = false;
bool win32_switch_requested = false;

namespace {
enum { PICTURE_WIDTH = 320, PICTURE_HEIGHT = 240, WINDOW_FACTOR = 3 };
const DWORD WINDOWED_STYLE = WS_OVERLAPPEDWINDOW;
RECT windowed_rect = {}; // where the framed window last was; empty at first
wchar_t registered_class[256] = L""; // the class name, once registered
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
    case WM_SYSKEYDOWN:
        // Alt+Enter (bit 29: Alt is held); a held key's repeats ask nothing more.
        if (wparam == VK_RETURN && (lparam & (1 << 29))) {
            if (!(lparam & (1 << 30))) win32_switch_requested = true;
            return 0;
        }
        break;
    case WM_SYSCHAR:
        if (wparam == '\r') return 0; // no beep for Alt+Enter
        break;
    case WM_ACTIVATEAPP:
        // Full screen on the desktop's mode, the popup would stay on top of
        // whatever the user switched to: it steps aside as the exclusive mode
        // does, minimized until restored.
        if (!wparam && window == win32_window && win32_on_desktop && !win32_windowed)
            ShowWindow(window, SW_MINIMIZE);
        break;
    case WM_GETMINMAXINFO:
        // A framed window keeps room for the picture at its own size.
        if (window == win32_window && win32_windowed) {
            RECT least = {0, 0, PICTURE_WIDTH, PICTURE_HEIGHT};
            AdjustWindowRectEx(&least, WINDOWED_STYLE, FALSE, 0);
            MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            limits->ptMinTrackSize.x = least.right - least.left;
            limits->ptMinTrackSize.y = least.bottom - least.top;
            return 0;
        }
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
    return DefWindowProcW(window, message, wparam, lparam);
}
} // namespace

bool win32_window_framed() {
    return win32_window && (GetWindowLongPtrA(win32_window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

// The framed window's place is worth keeping while it is not minimized.
static bool win32_windowed_shown() {
    return win32_window_framed() && !IsIconic(win32_window);
}

HMODULE win32_module() { return GetModuleHandleA(nullptr); }

// UTF-8 text as UTF-16 in a buffer of `size` characters; false when it does
// not fit or is not UTF-8.
static bool wide_text(const char* text, wchar_t* wide, int size) {
    if (!text) return false;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, size) > 0;
}

// The window kind, registered once with the title as its class name.
static bool register_class(const char* title) {
    if (registered_class[0]) return true;
    wchar_t class_name[256];
    if (!wide_text(title, class_name, 256) || !class_name[0]) return false;
    WNDCLASSW window_class = {};
    window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = win32_module();
    window_class.hIcon = LoadIconW(win32_module(), L"IDI_MAIN_ICON");
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    window_class.hbrBackground = nullptr; // never erased by the system
    window_class.lpszClassName = class_name;
    if (!RegisterClassW(&window_class)) return false;
    std::memcpy(registered_class, class_name, sizeof class_name);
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
    wchar_t wide_title[256];
    if (!wide_text(title, wide_title, 256)) return false;
    HWND window = CreateWindowExW(WS_EX_TOPMOST, registered_class, wide_title, WS_POPUP, 0, 0,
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

void win32_window_fill_screen() {
    if (!win32_window) return;
    if (win32_windowed_shown()) GetWindowRect(win32_window, &windowed_rect);
    SetWindowLongPtrA(win32_window, GWL_STYLE, LONG_PTR(WS_POPUP | WS_VISIBLE));
    SetWindowLongPtrA(win32_window, GWL_EXSTYLE, LONG_PTR(WS_EX_TOPMOST));
    SetWindowPos(win32_window, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void win32_window_make_windowed() {
    if (!win32_window) return;
    RECT rect = windowed_rect;
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        // Three times the picture, or the largest whole factor the screen holds.
        const int screen_width = GetSystemMetrics(SM_CXSCREEN);
        const int screen_height = GetSystemMetrics(SM_CYSCREEN);
        int factor = WINDOW_FACTOR;
        for (;;) {
            rect = {0, 0, PICTURE_WIDTH * factor, PICTURE_HEIGHT * factor};
            AdjustWindowRectEx(&rect, WINDOWED_STYLE, FALSE, 0);
            if (factor == 1 || (rect.right - rect.left <= screen_width && rect.bottom - rect.top <= screen_height))
                break;
            factor--;
        }
        const int width = int(rect.right - rect.left);
        const int height = int(rect.bottom - rect.top);
        rect.left = (screen_width - width) / 2;
        rect.top = (screen_height - height) / 2;
        if (rect.left < 0) rect.left = 0;
        if (rect.top < 0) rect.top = 0;
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    SetWindowLongPtrA(win32_window, GWL_STYLE, LONG_PTR(WINDOWED_STYLE | WS_VISIBLE));
    SetWindowLongPtrA(win32_window, GWL_EXSTYLE, 0);
    SetWindowPos(win32_window, HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void platform_window_destroy() {
    if (win32_window) DestroyWindow(win32_window); // WM_DESTROY reaches the handler
}

void platform_pump_one() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
    // A quit message is dropped: the loops end through the window's
    // notifications, never through the queue.
    if (message.message == WM_QUIT) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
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
