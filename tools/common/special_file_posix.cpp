// special_file_posix.cpp - on POSIX systems a device (/dev/null) or a named
// pipe is anything there that is neither a regular file nor a folder.
#include "tools/common/wav_file.h"

#include <sys/stat.h>

bool is_special_file(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}
