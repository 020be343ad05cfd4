// capture_system_node.cpp - intro-capture's folder check in the browser
// build's intro-capture, run under node for its tests: access(2) reaches the
// machine's files; starting programs is not there, so --video is refused.
#include "tools/capture/capture_system.h"

#include <unistd.h>

const bool CAPTURE_RUNS_PROGRAMS = false;

bool capture_folder_writable(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

bool capture_program_found(const char*) { return false; }

int capture_run_program(const std::vector<std::string>&) { return -1; }

int capture_run_program_lines(const std::vector<std::string>&, CaptureLineHook, void*) { return -1; }
