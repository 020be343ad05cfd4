// capture_system_posix.cpp - intro-capture's folder check and program runs on
// POSIX systems: access(2), and posix_spawnp with waitpid (its output read
// through a pipe where asked).
#include "tools/capture/capture_system.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Both run functions spawn the program with this process's environment, then block in waitpid
// until it ends. They share no state and report alike: -1 when the spawn fails, -2 when the wait
// fails or a signal ended the program, otherwise its exit status. The line-reading one calls its
// hook on the caller's thread, between the spawn and the wait.
extern char** environ;

const bool CAPTURE_RUNS_PROGRAMS = true;

bool capture_folder_writable(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

bool capture_program_found(const char* name) {
    // Looks the program up on PATH the way posix_spawnp will.
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The last entry sets end to dirs.size(), so start passes it and the loop stops: for
    // "/usr/bin:/bin" (13 characters) start goes 0, 9, 14.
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
    // argv needs writable char pointers; they point into these copies, which must stay unchanged
    // until the spawn.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -2;
    return WEXITSTATUS(status);
}

int capture_run_program_lines(const std::vector<std::string>& args, CaptureLineHook on_line, void* user) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds the write end, fgetc cannot reach end of file, even after the child
    // exits.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    FILE* output = fdopen(fds[0], "r");
    if (output) {
        std::string line;
        int c;
        while ((c = std::fgetc(output)) != EOF) {
            if (c != '\n') {
                line += char(c);
                continue;
            }
            on_line(line, user);
            line.clear();
        }
        // Output that ends without a newline still delivers its last line.
        if (!line.empty()) on_line(line, user);
        std::fclose(output);
    } else {
        close(fds[0]);
    }
    // Waiting before reading could deadlock: a child blocked on a full pipe never exits.
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -2;
    return WEXITSTATUS(status);
}
