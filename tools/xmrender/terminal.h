// terminal.h - what xmrender --play needs of the terminal: whether standard
// output is one, the keys one at a time without echo, and the ways out
// (Ctrl-C, the terminal going away) noticed rather than ending the program
// on the spot, so that every way out restores the terminal. One source file
// per system, chosen when linking.
#pragma once

#include <cstdint>

enum {
    TERMINAL_NOTHING = 0, // no key within the wait
    TERMINAL_PAUSE,       // Space
    TERMINAL_BACK,        // Left
    TERMINAL_FORWARD,     // Right
    TERMINAL_QUIT,        // q or Escape
    TERMINAL_INTERRUPT,   // Ctrl-C, or the program asked to end
};

// True when standard output is a terminal.
bool terminal_shows_status();
// Starts listening: Ctrl-C and the like are caught from now on, and when
// standard input is a terminal its keys come one at a time, unechoed. True
// when keys can be read.
bool terminal_start();
// Puts the terminal back as terminal_start found it; safe to call twice.
void terminal_stop();
// Waits up to ms milliseconds for a key or an interrupt and says which.
int terminal_wait(int32_t ms);
// Writes the status line over the one before (text without a line end);
// this and the next are the same on every system, in play.cpp.
void terminal_status(const char* text);
// Ends the status line, so what follows starts on a line of its own.
void terminal_status_end();
