// output_file_posix.cpp - xmrender's output files on POSIX systems (Linux):
// bytes are bytes everywhere, mkstemp makes the temporary file, and the
// file's status flags tell an appended output.
#include "tools/xmrender/output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool output_make_stdout_binary() { return true; }

FILE* output_create_temporary(const std::string& path, std::string* temp_path) {
    std::string name = path + ".tmp-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return nullptr;
    // The finished file gets the usual permissions, not the temporary file's.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        int failure = errno;
        close(fd);
        remove(name.c_str());
        errno = failure;
        return nullptr;
    }
    *temp_path = name;
    return file;
}

int64_t output_rewritable_position(FILE* file) {
    int fd = fileno(file);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_APPEND)) return -1;
    return ftello(file);
}

void output_reserve(FILE* file, int64_t bytes) {
#if defined(__linux__)
    // Kept to the size written, so a render cut short leaves no length of
    // its own behind.
    int fd = fileno(file);
    if (fd >= 0 && bytes > 0) (void)fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
#else
    (void)file;
    (void)bytes;
#endif
}

bool output_seek(FILE* file, int64_t offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }
