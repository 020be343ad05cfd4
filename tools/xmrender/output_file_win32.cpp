// output_file_win32.cpp - xmrender's output files on Windows (MSVCRT through
// mingw-w64): standard output starts in text mode, which would turn every
// byte 10 of the sound into 13 10, so it is switched to binary; mkstemp there
// opens in binary mode; 64-bit places go through _fseeki64.
#include "tools/xmrender/output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

bool output_make_stdout_binary() { return _setmode(_fileno(stdout), _O_BINARY) != -1; }

FILE* output_create_temporary(const std::string& path, std::string* temp_path) {
    std::string name = path + ".tmp-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return nullptr;
    FILE* file = _fdopen(fd, "wb");
    if (!file) {
        int failure = errno;
        _close(fd);
        remove(name.c_str());
        errno = failure;
        return nullptr;
    }
    *temp_path = name;
    return file;
}

// Standard output may have been opened for appending by whoever started the
// program, and MSVCRT does not tell; it is never written again (the length
// is then found before the sound). The program's own files are.
int64_t output_rewritable_position(FILE* file) {
    struct _stat64 status;
    if (file == stdout || _fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return _ftelli64(file);
}

bool output_seek(FILE* file, int64_t offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }

// The file's room is found as it grows.
void output_reserve(FILE*, int64_t) {}
