// terminal_posix.cpp - xmrender --play's terminal on POSIX systems: termios
// without canonical input and echo (signals stay on, so Ctrl-C is a signal),
// poll for the keys, and a handler that turns SIGINT, SIGTERM and SIGHUP into
// a flag the player sees at its next wait. Arrow keys arrive as escape
// sequences; an Escape alone is one that nothing follows at once.
#include "tools/xmrender/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static struct termios saved_mode;
static bool raw = false;
static volatile sig_atomic_t interrupted = 0;

// What a key sequence can still need after an Escape, in milliseconds.
static const int ESCAPE_WAIT_MS = 30;

static void on_signal(int) { interrupted = 1; }

bool terminal_shows_status() { return isatty(STDOUT_FILENO) == 1; }

bool terminal_start() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
    struct termios mode = saved_mode;
    mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return false;
    raw = true;
    // Whatever way the program ends through exit, the terminal is restored.
    atexit(terminal_stop);
    return true;
}

void terminal_stop() {
    if (!raw) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    raw = false;
}

// Reads what is waiting on standard input, up to size bytes; 0 when nothing.
static ssize_t read_waiting(char* bytes, size_t size, int ms) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, ms) <= 0 || !(input.revents & POLLIN)) return 0;
    ssize_t got = read(STDIN_FILENO, bytes, size);
    return got > 0 ? got : 0;
}

int terminal_wait(int32_t ms) {
    if (interrupted) return TERMINAL_INTERRUPT;
    if (!raw) {
        // No keys: only the wait, which a signal cuts short.
        struct timespec time = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&time, nullptr);
        return interrupted ? TERMINAL_INTERRUPT : TERMINAL_NOTHING;
    }
    char bytes[16];
    ssize_t got = read_waiting(bytes, sizeof bytes, ms);
    if (interrupted) return TERMINAL_INTERRUPT;
    for (ssize_t i = 0; i < got; i++) {
        char key = bytes[i];
        if (key == ' ') return TERMINAL_PAUSE;
        if (key == 'q' || key == 'Q') return TERMINAL_QUIT;
        if (key == 3) return TERMINAL_INTERRUPT;
        if (key != 27) continue;
        // An escape sequence: ESC [ C or ESC O C and the like.
        if (i + 1 >= got) got += read_waiting(bytes + got, sizeof bytes - static_cast<size_t>(got), ESCAPE_WAIT_MS);
        if (i + 1 >= got) return TERMINAL_QUIT;
        if (bytes[i + 1] != '[' && bytes[i + 1] != 'O') return TERMINAL_QUIT;
        if (i + 2 >= got) got += read_waiting(bytes + got, sizeof bytes - static_cast<size_t>(got), ESCAPE_WAIT_MS);
        if (i + 2 >= got) return TERMINAL_NOTHING;
        if (bytes[i + 2] == 'D') return TERMINAL_BACK;
        if (bytes[i + 2] == 'C') return TERMINAL_FORWARD;
        // Some other key's sequence: skip it.
        i += 2;
    }
    return TERMINAL_NOTHING;
}
