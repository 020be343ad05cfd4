// capture_system_posix.cpp - intro-capture's folder check and program runs on
// POSIX systems: access(2), and posix_spawnp with waitpid.
#include "tools/capture/capture_system.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// The PATH search tells ahead of a run whether the program can be found; the run then blocks until
// the child ends and folds the outcome into one int.
extern char** environ;

const bool CAPTURE_RUNS_PROGRAMS = true;

bool capture_folder_writable(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

bool capture_program_found(const char* name) {
    // Looks the program up on PATH the way posix_spawnp will.
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "/usr/bin:/bin" start goes 0, 9, 14; 14 is past the size of 13, so the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

int capture_run_program(const std::vector<std::string>& args) {
    // argv points into these strings, which spawning needs writable and alive, so copies must not
    // change once argv is filled.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A child killed by a signal has no exit status, hence -2.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -2;
    return WEXITSTATUS(status);
}
