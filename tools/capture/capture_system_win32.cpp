// capture_system_win32.cpp - intro-capture's folder check on Windows. It runs
// no other program there (the video needs ffmpeg, which is run on Linux).
#include "tools/capture/capture_system.h"

#include <io.h>

const bool CAPTURE_RUNS_PROGRAMS = false;

bool capture_folder_writable(const std::string& folder) { return _access(folder.c_str(), 2) == 0; }

bool capture_program_found(const char*) { return false; }

int capture_run_program(const std::vector<std::string>&) { return -1; }

int capture_run_program_lines(const std::vector<std::string>&, CaptureLineHook, void*) { return -1; }
