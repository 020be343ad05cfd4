// special_file_win32.cpp - on Windows the devices are reserved names (NUL,
// CON, PRN, AUX, COM1 to COM9, LPT1 to LPT9, in any case and with any
// extension, in any folder) and the paths of the device namespace (\\.\,
// where the named pipes are, \\.\pipe\NAME); stat does not see them.
#include "tools/common/wav_file.h"

#include <cctype>
#include <sys/stat.h>

bool is_special_file(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return true;
    size_t start = path.find_last_of("/\\:");
    std::string name = path.substr(start == std::string::npos ? 0 : start + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name == "NUL" || name == "CON" || name == "PRN" || name == "AUX") return true;
    if (name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) && name[3] >= '1' &&
        name[3] <= '9') {
        return true;
    }
    struct _stat64 status;
    return _stat64(path.c_str(), &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG &&
           (status.st_mode & _S_IFMT) != _S_IFDIR;
}
