// render_parts.h - the processes in which xmrender renders the parts of a
// file after the first. One source file per system, chosen when linking:
// where a process cannot start as a copy of the running one, the whole file
// is rendered in one process (the bytes are the same either way).
#pragma once

#include <cstdint>

// True where parts run in processes of their own.
extern const bool PARTS_IN_PROCESSES;

// A part's work in its own process; returns that process's exit status.
typedef int (*PartBody)(void* user);

// Starts a copy of this process that runs body(user) and ends with its
// result, without running anything of this process's exit. Returns the
// process, -1 when none could be started.
int64_t part_process_start(PartBody body, void* user);

// Waits for a process that part_process_start gave; true when it ended with
// status 0.
bool part_process_wait(int64_t process);
