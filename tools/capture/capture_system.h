// capture_system.h - what intro-capture needs of the system beyond standard
// C++: whether it may write into a folder, and running ffmpeg for a video.
// One source file per system, chosen when linking.
#pragma once

#include <string>
#include <vector>

// False where this build cannot run other programs (Windows): --video is
// then refused.
extern const bool CAPTURE_RUNS_PROGRAMS;

// True when the program may write files into the folder.
bool capture_folder_writable(const std::string& folder);

// True when a program of that name is found on PATH.
bool capture_program_found(const char* name);

// Runs args[0], found on PATH, with the arguments (no shell), and waits for
// it. Returns its exit status; -1 when it could not be started, -2 when it
// did not end by itself.
int capture_run_program(const std::vector<std::string>& args);

// The same, with the program's standard output read line by line (without
// the line end), each line passed to ON_LINE with USER.
typedef void (*CaptureLineHook)(const std::string& line, void* user);
int capture_run_program_lines(const std::vector<std::string>& args, CaptureLineHook on_line, void* user);
