// terminal_win32.cpp - xmrender --play's terminal on Windows: the console's
// own key events (no line input, no echo), a console control handler that
// turns Ctrl-C, Ctrl-Break and the console closing into a flag the player
// sees at its next wait, and the console's mode put back at the end.
#include "tools/xmrender/terminal.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <io.h>

static HANDLE input = INVALID_HANDLE_VALUE;
static DWORD saved_mode = 0;
static bool raw = false;
static std::atomic<bool> interrupted{false};

static BOOL WINAPI on_control(DWORD) {
    interrupted.store(true);
    return TRUE;
}

bool terminal_shows_status() { return _isatty(_fileno(stdout)) != 0; }

bool terminal_start() {
    SetConsoleCtrlHandler(on_control, TRUE);
    input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &saved_mode)) return false;
    // Ctrl-C stays a control event, so the handler sees it.
    DWORD mode = (saved_mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
    if (!SetConsoleMode(input, mode)) return false;
    raw = true;
    atexit(terminal_stop);
    return true;
}

void terminal_stop() {
    if (!raw) return;
    SetConsoleMode(input, saved_mode);
    raw = false;
}

int terminal_wait(int32_t ms) {
    if (interrupted.load()) return TERMINAL_INTERRUPT;
    if (!raw) {
        Sleep(static_cast<DWORD>(ms));
        return interrupted.load() ? TERMINAL_INTERRUPT : TERMINAL_NOTHING;
    }
    if (WaitForSingleObject(input, static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
        return interrupted.load() ? TERMINAL_INTERRUPT : TERMINAL_NOTHING;
    INPUT_RECORD records[16];
    DWORD count = 0;
    if (!ReadConsoleInputA(input, records, 16, &count)) return TERMINAL_NOTHING;
    for (DWORD i = 0; i < count; i++) {
        if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
        WORD key = records[i].Event.KeyEvent.wVirtualKeyCode;
        if (key == VK_SPACE) return TERMINAL_PAUSE;
        if (key == VK_LEFT) return TERMINAL_BACK;
        if (key == VK_RIGHT) return TERMINAL_FORWARD;
        if (key == VK_ESCAPE || key == 'Q') return TERMINAL_QUIT;
    }
    return interrupted.load() ? TERMINAL_INTERRUPT : TERMINAL_NOTHING;
}
