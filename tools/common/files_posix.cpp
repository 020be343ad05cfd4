// files_posix.cpp - the files as POSIX systems keep them: a device
// (/dev/null) or a named pipe is anything there that is neither a regular
// file nor a folder, rename replaces a file of the name, and folders are made
// one level at a time.
#include "tools/common/wav_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

bool is_special_file(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

bool replace_file(const std::string& from, const std::string& to, std::string* why) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *why = std::strerror(errno);
    return false;
}

bool make_folder(const std::string& path, bool with_parents, std::string* why) {
    size_t first = with_parents ? path.find('/', 1) : std::string::npos;
    for (size_t end = first;; end = path.find('/', end + 1)) {
        std::string folder = path.substr(0, end);
        struct stat status;
        if (!folder.empty() && mkdir(folder.c_str(), 0777) != 0 &&
            !(errno == EEXIST && stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))) {
            *why = errno == EEXIST ? folder + " is not a folder" : std::strerror(errno);
            return false;
        }
        if (end == std::string::npos) return true;
    }
}
