// render_parts_posix.cpp - a part of a render in a process of its own: a fork
// of the renderer, which holds the loaded song and the open output already.
#include "tools/xmrender/render_parts.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

const bool PARTS_IN_PROCESSES = true;

int64_t part_process_start(PartBody body, void* user) {
    pid_t child = fork();
    if (child != 0) return child;
    // Nothing of the parent's (its buffered output, its exit handlers) runs here.
    _exit(body(user));
}

bool part_process_wait(int64_t process) {
    int status = 0;
    while (waitpid(static_cast<pid_t>(process), &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
