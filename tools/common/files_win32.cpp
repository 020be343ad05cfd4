// files_win32.cpp - the files as Windows keeps them. The devices are
// reserved names (NUL, CON, PRN, AUX, COM1 to COM9, LPT1 to LPT9, in any case
// and with any extension, in any folder) and the paths of the device
// namespace (\\.\, where the named pipes are, \\.\pipe\NAME); stat does not
// see them. C's rename does not replace a file of the name: MoveFileEx does.
#include "tools/common/wav_file.h"

#include <windows.h>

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

static std::string system_message(DWORD code) {
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

bool replace_file(const std::string& from, const std::string& to, std::string* why) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    *why = system_message(GetLastError());
    return false;
}

bool make_folder(const std::string& path, bool with_parents, std::string* why) {
    size_t first = with_parents ? path.find_first_of("/\\", 1) : std::string::npos;
    for (size_t end = first;; end = path.find_first_of("/\\", end + 1)) {
        std::string folder = path.substr(0, end);
        // A drive ("C:") is there already.
        bool drive = folder.size() == 2 && folder[1] == ':';
        if (!folder.empty() && !drive && !CreateDirectoryA(folder.c_str(), nullptr)) {
            DWORD code = GetLastError();
            DWORD attributes = GetFileAttributesA(folder.c_str());
            if (code != ERROR_ALREADY_EXISTS || attributes == INVALID_FILE_ATTRIBUTES ||
                !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                *why = code == ERROR_ALREADY_EXISTS ? folder + " is not a folder" : system_message(code);
                return false;
            }
        }
        if (end == std::string::npos) return true;
    }
}
