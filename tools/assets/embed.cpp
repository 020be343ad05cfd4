// embed - turns the resource list into what the build links into the program.
//
// Usage: embed LIST OUT.cpp
//        embed --rc LIST OUT.rc
//        embed --picture NAME FILE OUT.bmp
// Each line of LIST (blank lines and lines starting with # are skipped) is
//   NAME KIND FILE
// with FILE relative to the list's folder, or one of the settings
//   music-mode MODE   (MODE default or complete: how the intro plays its
//                      song), which becomes the RCDATA resource MUSIC_MODE
//                      holding the word;
//   title TEXT        (the rest of the line, UTF-8: the window's title),
//                      which becomes the RCDATA resource TITLE;
//   version X.Y.Z     (the release's version, for the build's names and
//                      the Windows version resource), only checked here.
//
// The first form writes a C++ table of embedded bytes. KIND BITMAP stores a
// .bmp file without its 14-byte file header, as a bitmap resource is stored;
// RCDATA and ICON store the file as it is.
//
// A picture (BITMAP or ICON) may also be a .png file, made a 24-bit bitmap
// with alpha below half turned black; and TEXT may be a UTF-8 .txt file, the
// scroller's lines, drawn into its picture with the scroller's font. A text
// that cannot be drawn is refused as FILE:LINE: and the reason.
//
// The second form writes a resource script for windres: BITMAP and RCDATA
// lines name their files (windres drops a bitmap's file header itself), and
// the one ICON line, a 24-bit .bmp, becomes main_icon.ico beside OUT.rc,
// since an icon resource is made from an icon file. Pictures made from a
// .png or .txt file, and the settings' words, are written beside OUT.rc too.
// Paths in the script are absolute, with forward slashes.
//
// The third form writes the .bmp file the build makes of one picture's FILE
// (.bmp, .png or, for TEXT, .txt), checked as the list's pictures are.
//
// A bitmap that the decoders would not take, or one of the intro's pictures
// at another size than the intro reads it, is refused with the file and the
// reason, so a swapped-in picture fails the build, not the intro's start.
// Every output is written to a temporary name and renamed, so it is complete
// or absent.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "display/picture_sizes.h"
#include "platform/common/bitmap_header.h"
#include "tools/assets/pictures/pictures.h"

struct Entry {
    std::string name;
    std::string kind;
    std::string file; // as the list gives it, relative to the list's folder
    std::vector<unsigned char> bytes;
    bool made = false; // bytes made from the file (a .png or .txt), or a setting's word
};

static bool read_file(const std::string& path, std::vector<unsigned char>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

static bool is_bmp_file(const std::vector<unsigned char>& bytes) {
    return bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M';
}

static uint32_t read_u32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
static void put_u16(std::string* out, uint32_t value) {
    out->push_back(char(value & 0xFF));
    out->push_back(char((value >> 8) & 0xFF));
}
static void put_u32(std::string* out, uint32_t value) {
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

// Why the bitmap file cannot be the intro's picture of that name, or "" when
// it can: the decoders take it (uncompressed, 1, 4, 8, 24 or 32 bits, rows
// within the file) and it has the size the intro reads the picture at.
static std::string picture_fault(const std::string& name, const std::vector<unsigned char>& file) {
    BitmapLayout layout;
    if (!bitmap_layout(file.data() + BITMAP_FILE_HEADER_BYTES, file.size() - BITMAP_FILE_HEADER_BYTES, &layout))
        return "not an uncompressed bitmap of 1, 4, 8, 24 or 32 bits whose rows fit in the file";
    for (const PictureSize& picture : picture_sizes) {
        if (name != picture.resource) continue;
        if (layout.width != picture.width || layout.rows != picture.height) {
            return std::to_string(layout.width) + " x " + std::to_string(layout.rows) + " pixels; the intro needs " +
                   std::to_string(picture.width) + " x " + std::to_string(picture.height);
        }
    }
    return "";
}

static bool ends_with(const std::string& text, const char* end) {
    size_t n = std::strlen(end);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != end[i]) return false;
    return true;
}

static bool version_ok(const std::string& version) {
    int numbers = 0;
    size_t i = 0;
    while (i < version.size()) {
        size_t digits = 0;
        while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i]))) i++, digits++;
        if (digits == 0) return false;
        numbers++;
        if (i < version.size() && (version[i] != '.' || ++i == version.size())) return false;
    }
    return numbers == 3;
}

// A picture's .bmp file from its file as the list names it: a .bmp as it
// is, a .png converted, TEXT's .txt drawn (*made then true); each checked as
// the intro's decoders and sizes need. False after a message.
static bool read_picture(const std::string& name, const std::string& kind, const std::string& path,
                         std::vector<unsigned char>* bytes, bool* made) {
    *made = false;
    if (ends_with(path, ".txt")) {
        if (name != "TEXT") {
            std::fprintf(stderr, "embed: %s (%s): only the scroller's text, TEXT, is drawn from a .txt file\n",
                         path.c_str(), name.c_str());
            return false;
        }
        static bool fonts = false;
        if (!fonts && !(fonts = fonts_start())) return false;
        if (!draw_text_picture(path, bytes)) return false;
        *made = true;
    } else if (ends_with(path, ".png")) {
        std::string why = png_to_bmp(path, bytes);
        if (!why.empty()) {
            std::fprintf(stderr, "embed: %s (%s): %s\n", path.c_str(), name.c_str(), why.c_str());
            return false;
        }
        *made = true;
    } else if (!read_file(path, bytes)) {
        std::fprintf(stderr, "embed: cannot read %s\n", path.c_str());
        return false;
    }
    if (!is_bmp_file(*bytes)) {
        std::fprintf(stderr, "embed: %s is not a BMP file (a picture is a .bmp or a .png%s)\n", path.c_str(),
                     name == "TEXT" ? ", or the text as a .txt" : "");
        return false;
    }
    if (kind == "BITMAP") {
        std::string why = picture_fault(name, *bytes);
        if (!why.empty()) {
            std::fprintf(stderr, "embed: %s (%s): %s\n", path.c_str(), name.c_str(), why.c_str());
            return false;
        }
    }
    return true;
}

// Reads the list and every file it names; false after a message.
static bool read_list(const std::string& list_path, const std::string& folder, std::vector<Entry>* entries) {
    std::ifstream list(list_path);
    if (!list) {
        std::fprintf(stderr, "embed: cannot read %s\n", list_path.c_str());
        return false;
    }
    std::string line;
    int line_number = 0;
    while (std::getline(list, line)) {
        line_number++;
        // A list saved with Windows line ends reads the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Entry entry;
        std::string first;
        fields >> first;
        if (first == "music-mode") {
            std::string mode;
            if (!(fields >> mode) || (mode != "default" && mode != "complete")) {
                std::fprintf(stderr, "embed: %s:%d: music-mode is default or complete\n", list_path.c_str(),
                             line_number);
                return false;
            }
            entry.name = "MUSIC_MODE";
            entry.kind = "RCDATA";
            entry.bytes.assign(mode.begin(), mode.end());
            entry.made = true;
            entries->push_back(std::move(entry));
            continue;
        }
        if (first == "title") {
            std::string title = line.substr(line.find("title") + 5);
            while (!title.empty() && (title.back() == '\r' || title.back() == ' ' || title.back() == '\t'))
                title.pop_back();
            title.erase(0, title.find_first_not_of(" \t"));
            std::string fault = text_fault(title);
            if (title.empty() || !fault.empty()) {
                std::fprintf(stderr, "embed: %s:%d: the title is %s\n", list_path.c_str(), line_number,
                             title.empty() ? "empty" : fault.c_str());
                return false;
            }
            for (const Entry& earlier : *entries) {
                if (earlier.name == "TITLE") {
                    std::fprintf(stderr, "embed: %s:%d: a second title line\n", list_path.c_str(), line_number);
                    return false;
                }
            }
            entry.name = "TITLE";
            entry.kind = "RCDATA";
            entry.bytes.assign(title.begin(), title.end());
            entry.made = true;
            entries->push_back(std::move(entry));
            continue;
        }
        if (first == "version") {
            std::string version, extra;
            if (!(fields >> version) || (fields >> extra) || !version_ok(version)) {
                std::fprintf(stderr, "embed: %s:%d: version is three numbers, X.Y.Z\n", list_path.c_str(),
                             line_number);
                return false;
            }
            continue;
        }
        // The release's words (scripts/assets-info reads them); nothing to embed.
        if (first == "name" || first == "author" || first == "description" || first == "greetings") continue;
        fields.clear();
        fields.seekg(0);
        if (!(fields >> entry.name >> entry.kind >> entry.file)) {
            std::fprintf(stderr, "embed: %s:%d: expected NAME KIND FILE\n", list_path.c_str(), line_number);
            return false;
        }
        if (entry.kind == "BITMAP" || entry.kind == "ICON") {
            if (!read_picture(entry.name, entry.kind, folder + "/" + entry.file, &entry.bytes, &entry.made))
                return false;
        } else if (!read_file(folder + "/" + entry.file, &entry.bytes)) {
            std::fprintf(stderr, "embed: cannot read %s/%s\n", folder.c_str(), entry.file.c_str());
            return false;
        }
        if (entry.kind != "BITMAP" && entry.kind != "RCDATA" && entry.kind != "ICON") {
            std::fprintf(stderr, "embed: %s:%d: unknown kind %s\n", list_path.c_str(), line_number,
                         entry.kind.c_str());
            return false;
        }
        entries->push_back(std::move(entry));
    }
    return true;
}

// Writes the text through a temporary file renamed over the path.
static bool write_whole(const std::string& out_path, const std::string& text) {
    std::string temp_path = out_path + ".tmp";
    {
        std::ofstream file(temp_path, std::ios::binary | std::ios::trunc);
        file << text;
        file.flush();
        if (!file) {
            std::fprintf(stderr, "embed: cannot write %s\n", temp_path.c_str());
            std::remove(temp_path.c_str());
            return false;
        }
    }
    if (std::rename(temp_path.c_str(), out_path.c_str()) != 0) {
        std::fprintf(stderr, "embed: cannot rename %s to %s\n", temp_path.c_str(), out_path.c_str());
        std::remove(temp_path.c_str());
        return false;
    }
    return true;
}

static std::string cpp_table(const std::vector<Entry>& entries) {
    std::ostringstream out;
    out << "// Generated from the resource list; do not edit.\n#include \"platform/common/embedded.h\"\n\n";
    for (size_t n = 0; n < entries.size(); n++) {
        const std::vector<unsigned char>& bytes = entries[n].bytes;
        size_t skip = entries[n].kind == "BITMAP" ? 14 : 0;
        out << "static const unsigned char resource_" << n << "[] = {";
        for (size_t i = skip; i < bytes.size(); i++) {
            if ((i - skip) % 24 == 0) out << "\n";
            out << int(bytes[i]) << ",";
        }
        out << "0};\n";
    }
    out << "\nconst EmbeddedResource embedded_resources[] = {\n";
    for (size_t n = 0; n < entries.size(); n++) {
        size_t skip = entries[n].kind == "BITMAP" ? 14 : 0;
        out << "    {\"" << entries[n].name << "\", resource_" << n << ", " << entries[n].bytes.size() - skip
            << "},\n";
    }
    out << "    {nullptr, nullptr, 0},\n};\nconst size_t embedded_resource_count = " << entries.size() << ";\n";
    return out.str();
}

// An icon file of one image from an uncompressed 24-bit .bmp of at most
// 256 x 256: the icon directory, its one entry, the bitmap's info header with
// the height doubled (the colour rows and the mask rows), the colour rows
// bottom-up and an all-zero mask, so every pixel is shown. False after a
// message.
static bool icon_from_bmp(const Entry& entry, std::string* icon) {
    const std::vector<unsigned char>& b = entry.bytes;
    const char* file = entry.file.c_str();
    if (!is_bmp_file(b) || b.size() < 14 + 40) {
        std::fprintf(stderr, "embed: %s is not a BMP file\n", file);
        return false;
    }
    const unsigned char* info = b.data() + 14;
    uint32_t header_size = read_u32(info);
    int32_t width = int32_t(read_u32(info + 4));
    int32_t height = int32_t(read_u32(info + 8));
    uint32_t planes_bits = read_u32(info + 12);
    uint32_t compression = read_u32(info + 16);
    uint32_t pixel_offset = read_u32(b.data() + 10);
    bool top_down = height < 0;
    int64_t rows = top_down ? -int64_t(height) : height;
    if (header_size < 40 || (planes_bits & 0xFFFF) != 1 || (planes_bits >> 16) != 24 || compression != 0) {
        std::fprintf(stderr, "embed: %s: an icon must be an uncompressed 24-bit BMP file\n", file);
        return false;
    }
    if (width < 1 || width > 256 || rows < 1 || rows > 256) {
        std::fprintf(stderr, "embed: %s: an icon is 1 to 256 pixels wide and high\n", file);
        return false;
    }
    size_t row_bytes = (size_t(width) * 3 + 3) / 4 * 4;
    size_t colour_bytes = row_bytes * size_t(rows);
    if (pixel_offset < 14 + header_size || pixel_offset > b.size() || colour_bytes > b.size() - pixel_offset) {
        std::fprintf(stderr, "embed: %s: the pixels do not fit in the file\n", file);
        return false;
    }
    size_t mask_row_bytes = (size_t(width) + 31) / 32 * 4;
    size_t mask_bytes = mask_row_bytes * size_t(rows);
    uint32_t image_bytes = uint32_t(40 + colour_bytes + mask_bytes);

    icon->clear();
    put_u16(icon, 0); // reserved
    put_u16(icon, 1); // an icon, not a cursor
    put_u16(icon, 1); // one image
    icon->push_back(char(width == 256 ? 0 : width)); // 0 stands for 256
    icon->push_back(char(rows == 256 ? 0 : rows));
    icon->push_back(0); // no palette
    icon->push_back(0); // reserved
    put_u16(icon, 1);   // planes
    put_u16(icon, 24);  // bits per pixel
    put_u32(icon, image_bytes);
    put_u32(icon, 6 + 16); // the image follows the directory and its entry

    put_u32(icon, 40);
    put_u32(icon, uint32_t(width));
    put_u32(icon, uint32_t(rows * 2)); // colour rows and mask rows
    put_u16(icon, 1);
    put_u16(icon, 24);
    put_u32(icon, 0); // no compression
    put_u32(icon, uint32_t(colour_bytes + mask_bytes));
    put_u32(icon, 0);
    put_u32(icon, 0);
    put_u32(icon, 0);
    put_u32(icon, 0);
    const unsigned char* colour = b.data() + pixel_offset;
    for (int64_t r = 0; r < rows; r++) {
        // An icon's rows are stored bottom-up.
        int64_t source_row = top_down ? rows - 1 - r : r;
        icon->append(reinterpret_cast<const char*>(colour + size_t(source_row) * row_bytes), row_bytes);
    }
    icon->append(mask_bytes, '\0');
    return true;
}

// The path as a resource script names it: forward slashes, quoted. False
// when it holds a character the script cannot carry.
static bool script_path(const std::string& path, std::string* quoted) {
    std::string text = path;
    for (char& c : text)
        if (c == '\\') c = '/';
    for (char c : text) {
        if (c == '"' || c == '\n' || c == '\r') {
            std::fprintf(stderr, "embed: %s: a resource script cannot name this path\n", path.c_str());
            return false;
        }
    }
    *quoted = "\"" + text + "\"";
    return true;
}

static std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

static int write_resource_script(const std::vector<Entry>& entries, const std::string& folder,
                                 const std::string& out_path) {
    std::error_code error;
    std::filesystem::path list_folder = std::filesystem::absolute(folder, error);
    if (error) {
        std::fprintf(stderr, "embed: cannot find the absolute path of %s\n", folder.c_str());
        return 1;
    }
    std::filesystem::path out_folder = std::filesystem::absolute(out_path, error).parent_path();
    if (error) {
        std::fprintf(stderr, "embed: cannot find the absolute path of %s\n", out_path.c_str());
        return 1;
    }
    std::ostringstream out;
    out << "// Generated from the resource list; do not edit.\n";
    bool have_icon = false;
    for (const Entry& entry : entries) {
        std::string quoted;
        if (entry.kind == "ICON") {
            if (have_icon) {
                std::fprintf(stderr, "embed: %s: only one ICON line can be made into an icon\n", entry.name.c_str());
                return 1;
            }
            have_icon = true;
            std::string icon;
            if (!icon_from_bmp(entry, &icon)) return 1;
            std::string icon_path = (out_folder / "main_icon.ico").lexically_normal().generic_string();
            if (!script_path(icon_path, &quoted) || !write_whole(icon_path, icon)) return 1;
        } else if (entry.made) {
            // A setting's word, or a picture made from a .png or .txt file:
            // a file of its own beside the script.
            std::string base = entry.name == "MUSIC_MODE" ? "music_mode.txt"
                               : entry.name == "TITLE"    ? "title.txt"
                                                          : lower(entry.name) + ".bmp";
            std::string path = (out_folder / base).lexically_normal().generic_string();
            if (!script_path(path, &quoted) ||
                !write_whole(path, std::string(entry.bytes.begin(), entry.bytes.end()))) {
                return 1;
            }
        } else {
            std::string path = (list_folder / entry.file).lexically_normal().generic_string();
            if (!script_path(path, &quoted)) return 1;
        }
        out << entry.name << " " << entry.kind << " " << quoted << "\n";
    }
    return write_whole(out_path, out.str()) ? 0 : 1;
}

// One picture's file as the build makes it into a .bmp file.
static int write_picture(const std::string& name, const std::string& file, const std::string& out_path) {
    std::vector<unsigned char> bytes;
    bool made = false;
    if (!read_picture(name, name == "IDI_MAIN_ICON" ? "ICON" : "BITMAP", file, &bytes, &made)) return 1;
    return write_whole(out_path, std::string(bytes.begin(), bytes.end())) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--picture") == 0) {
        int status = write_picture(argv[2], argv[3], argv[4]);
        fonts_stop();
        return status;
    }
    bool resource_script = argc == 4 && std::strcmp(argv[1], "--rc") == 0;
    if (argc != 3 && !resource_script) {
        std::fprintf(stderr, "usage: embed LIST OUT.cpp\n       embed --rc LIST OUT.rc\n"
                             "       embed --picture NAME FILE OUT.bmp\n");
        return 2;
    }
    std::string list_path = argv[resource_script ? 2 : 1];
    std::string out_path = argv[resource_script ? 3 : 2];
    std::string folder = ".";
    size_t slash = list_path.rfind('/');
    if (slash != std::string::npos) folder = list_path.substr(0, slash);

    std::vector<Entry> entries;
    bool ok = read_list(list_path, folder, &entries);
    fonts_stop();
    if (!ok) return 1;
    if (resource_script) return write_resource_script(entries, folder, out_path);
    return write_whole(out_path, cpp_table(entries)) ? 0 : 1;
}
