// embed - turns the resource list into a C++ table of embedded bytes.
//
// Usage: embed LIST OUT.cpp
// Each line of LIST (blank lines and lines starting with # are skipped) is
//   NAME KIND FILE
// with FILE relative to the list's folder. KIND BITMAP stores a .bmp file
// without its 14-byte file header, as a bitmap resource is stored; RCDATA and
// ICON store the file as it is. The output is written to a temporary name and
// renamed, so it is complete or absent.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

static bool read_file(const std::string& path, std::vector<unsigned char>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: embed LIST OUT.cpp\n");
        return 2;
    }
    std::string list_path = argv[1];
    std::string folder = ".";
    size_t slash = list_path.rfind('/');
    if (slash != std::string::npos) folder = list_path.substr(0, slash);

    std::ifstream list(list_path);
    if (!list) {
        std::fprintf(stderr, "embed: cannot read %s\n", list_path.c_str());
        return 1;
    }
    std::ostringstream out;
    out << "// Generated from the resource list; do not edit.\n#include \"platform/embedded.h\"\n\n";
    std::vector<std::string> names;
    std::vector<size_t> sizes;
    std::string line;
    int line_number = 0;
    while (std::getline(list, line)) {
        line_number++;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, kind, file;
        if (!(fields >> name >> kind >> file)) {
            std::fprintf(stderr, "embed: %s:%d: expected NAME KIND FILE\n", list_path.c_str(), line_number);
            return 1;
        }
        std::vector<unsigned char> bytes;
        if (!read_file(folder + "/" + file, &bytes)) {
            std::fprintf(stderr, "embed: cannot read %s/%s\n", folder.c_str(), file.c_str());
            return 1;
        }
        size_t skip = 0;
        if (kind == "BITMAP") {
            if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') {
                std::fprintf(stderr, "embed: %s is not a BMP file\n", file.c_str());
                return 1;
            }
            skip = 14;
        } else if (kind != "RCDATA" && kind != "ICON") {
            std::fprintf(stderr, "embed: %s:%d: unknown kind %s\n", list_path.c_str(), line_number, kind.c_str());
            return 1;
        }
        out << "static const unsigned char resource_" << names.size() << "[] = {";
        for (size_t i = skip; i < bytes.size(); i++) {
            if ((i - skip) % 24 == 0) out << "\n";
            out << int(bytes[i]) << ",";
        }
        out << "0};\n";
        names.push_back(name);
        sizes.push_back(bytes.size() - skip);
    }
    out << "\nconst EmbeddedResource embedded_resources[] = {\n";
    for (size_t i = 0; i < names.size(); i++)
        out << "    {\"" << names[i] << "\", resource_" << i << ", " << sizes[i] << "},\n";
    out << "    {nullptr, nullptr, 0},\n};\nconst size_t embedded_resource_count = " << names.size() << ";\n";

    std::string out_path = argv[2];
    std::string temp_path = out_path + ".tmp";
    {
        std::ofstream file(temp_path, std::ios::binary | std::ios::trunc);
        file << out.str();
        file.flush();
        if (!file) {
            std::fprintf(stderr, "embed: cannot write %s\n", temp_path.c_str());
            std::remove(temp_path.c_str());
            return 1;
        }
    }
    if (std::rename(temp_path.c_str(), out_path.c_str()) != 0) {
        std::fprintf(stderr, "embed: cannot rename %s to %s\n", temp_path.c_str(), out_path.c_str());
        std::remove(temp_path.c_str());
        return 1;
    }
    return 0;
}
