// embed - turns the resource list into what the build links into the program.
//
// Usage: embed [OPTIONS] LIST OUT.cpp
//        embed --rc [OPTIONS] LIST OUT.rc
//        embed --check [OPTIONS] LIST
//        embed --picture NAME FILE OUT.bmp
// OPTIONS: --defaults DEFAULT_LIST  the lines LIST leaves out, and the files
//                                   it names that its folder lacks, come from
//                                   this list and its folder (assets/);
//          --platform linux|windows|web  the intro that carries the song
//                                   (the largest song it can carry);
//          --depfile FILE           writes OUT's inputs, every file read.
// Each line of LIST (blank lines and lines starting with # are skipped) is
//   NAME KIND FILE
// with FILE (the rest of the line) relative to the list's folder, or one of
// the settings
//   music-mode MODE   (MODE auto, the default, default or complete: how the
//                      intro plays its song); auto checks the song with the
//                      player and picks complete when the default mode
//                      leaves out something it uses. Complete, or a mode
//                      asked for, becomes the RCDATA resource MUSIC_MODE
//                      holding the word (none is the default mode);
//   title TEXT        (the rest of the line, UTF-8: the window's title),
//                      which becomes the RCDATA resource TITLE;
//   version X.Y.Z     (the release's version, for the build's names and
//                      the Windows version resource), only checked here;
//   name NAME, author TEXT, description TEXT, greetings TEXT
//                     (the release's file name and words, which
//                      scripts/assets-info reads), skipped here.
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
// The third form writes nothing: it reads all as the others do and says, on
// the standard output, what comes from the defaults (a line a resource) and
// which mode the song plays in, when there is no mistake. The fourth writes
// the .bmp file the build makes of one picture's FILE (.bmp, .png or, for
// TEXT, .txt), checked as the list's pictures are.
//
// Every mistake is one line on the standard error in the maker's words (the
// file, the line, what is wrong and what to do), and reading goes on, so one
// run names them all: a missing file (with a name differing only in case as
// a hint), a bitmap the decoders would not take or at another size than the
// intro reads it, a text that cannot be drawn, a song neither XM nor MOD, one
// the player refuses, one cut short, one too large for the platform. So a
// mistake fails the build, not the intro's start. Every output is written to
// a temporary name and renamed, so it is complete or absent.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "display/picture_list.h"
#include "music/music.h"
#include "platform/common/bitmap_header.h"
#include "tools/assets/pictures/pictures.h"

struct Entry {
    std::string name;
    std::string kind;
    std::string file; // the path it was read from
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
    for (const PictureEntry& picture : picture_list) {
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

// The maker's mistakes: each is one line on the standard error, and the
// reading goes on, so one run names them all.
static int mistakes = 0;
static void mistake(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void mistake(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    mistakes++;
}

// What the build tells the maker without failing (--check shows them when
// there is no mistake, so a failing check shows only the mistakes).
static std::string notes;
static void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void note(const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    notes += line;
    notes += '\n';
}

// A picture's .bmp file from its file as the list names it: a .bmp as it
// is, a .png converted, TEXT's .txt drawn (*made then true); each checked as
// the intro's decoders and sizes need. False after a message.
static bool read_picture(const std::string& name, const std::string& kind, const std::string& path,
                         std::vector<unsigned char>* bytes, bool* made) {
    *made = false;
    if (ends_with(path, ".txt")) {
        if (name != "TEXT") {
            mistake("%s (%s): only the scroller's text, TEXT, is drawn from a .txt file; make %s a .png or .bmp",
                    path.c_str(), name.c_str(), name.c_str());
            return false;
        }
        static bool fonts = false;
        if (!fonts && !(fonts = fonts_start())) {
            mistakes++;
            return false;
        }
        if (!draw_text_picture(path, bytes)) {
            mistakes++;
            return false;
        }
        *made = true;
    } else if (ends_with(path, ".png")) {
        std::string why = png_to_bmp(path, bytes);
        if (!why.empty()) {
            mistake("%s (%s): %s", path.c_str(), name.c_str(), why.c_str());
            return false;
        }
        *made = true;
    } else if (!read_file(path, bytes)) {
        mistake("%s (%s): the file cannot be read", path.c_str(), name.c_str());
        return false;
    }
    if (!is_bmp_file(*bytes)) {
        mistake("%s (%s): not a BMP file (a picture is a .bmp or a .png%s)", path.c_str(), name.c_str(),
                name == "TEXT" ? ", or the text as a .txt" : "");
        return false;
    }
    if (kind == "BITMAP") {
        std::string why = picture_fault(name, *bytes);
        if (!why.empty()) {
            mistake("%s (%s): %s", path.c_str(), name.c_str(), why.c_str());
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The song

// The largest song each platform's intro carries. Everywhere the resource
// stream counts a song's bytes in 32 bits; the browser's page holds the song,
// its samples made 16-bit and the rest of the program in at most 2 GiB of
// memory, and the one-file page carries it once more as text.
struct SongLimit {
    const char* platform;
    int64_t bytes;
};
static const SongLimit song_limits[] = {
    {"linux", INT32_MAX},
    {"windows", INT32_MAX},
    {"web", int64_t(256) << 20},
};
static int64_t song_limit = INT32_MAX;
static std::string song_platform = "linux";

// The song's format by its first bytes, when the player does not load it
// (neither XM nor MOD): "" when it is one of none the intro knows.
static std::string other_song_format(const std::vector<unsigned char>& bytes, const std::string& path) {
    auto at = [&](size_t offset, const char* text) {
        size_t n = std::strlen(text);
        return bytes.size() >= offset + n && std::memcmp(bytes.data() + offset, text, n) == 0;
    };
    static const char* const mod_tags[] = {"M.K.", "M!K!", "FLT4", "FLT8", "4CHN", "6CHN", "8CHN", "CD81", "OKTA"};
    for (const char* tag : mod_tags)
        if (at(1080, tag)) return "a ProTracker MOD";
    if (bytes.size() >= 1084 && std::isdigit(bytes[1080]) && std::isdigit(bytes[1081]) && at(1082, "CH"))
        return "a MOD";
    if (at(44, "SCRM")) return "a Scream Tracker 3 (S3M)";
    if (at(0, "IMPM")) return "an Impulse Tracker (IT)";
    if (at(0, "MTM")) return "a MultiTracker (MTM)";
    if (at(0, "RIFF")) return "a RIFF (WAV or similar)";
    if (at(0, "ID3") || (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0)) return "an MP3";
    if (at(0, "OggS")) return "an Ogg";
    if (ends_with(path, ".mod")) return "a MOD";
    return "";
}

static void list_thing(const char* line, void* things) {
    std::vector<std::string>* all = static_cast<std::vector<std::string>*>(things);
    all->push_back(line);
}

// The player's refusals and the song's mode: checks the song's bytes as the
// intro will load them and sets *mode_word to the MUSIC_MODE resource's word
// ("" for none, the default mode). mode is "auto", "default" or "complete";
// setting_at is "LIST:LINE" of the music-mode line, or the list's path.
static void check_song(const std::string& path, const std::vector<unsigned char>& bytes, const std::string& mode,
                       const std::string& setting_at, bool mode_set, std::string* mode_word) {
    *mode_word = mode_set ? mode : "";
    static const char SIGNATURE[] = "Extended Module: ";
    bool xm = bytes.size() >= sizeof SIGNATURE - 1 && std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE - 1) == 0;
    Song* song = song_load_from_memory(bytes.data(), bytes.size());
    if (!song) {
        // A song of another format is named as such; a damaged XM or MOD by
        // the player's reason.
        std::string format = xm ? "" : other_song_format(bytes, path);
        if (!xm && format.find("MOD") == std::string::npos) {
            mistake("%s (MUSIC): %s, not an XM or MOD song; the intro plays XM (Extended Module) and MOD (ProTracker) "
                    "songs only: save it as .xm or .mod in a tracker (MilkyTracker or OpenMPT, for one)",
                    path.c_str(),
                    format.empty() ? "neither XM nor MOD nor a format the build knows" : (format + " song").c_str());
        } else {
            mistake("%s (MUSIC): the player cannot load the song: %s", path.c_str(), song_load_error());
        }
        return;
    }
    bool mod = song->format == SONG_FORMAT_MOD;
    if (song->bytes_missing > 0) {
        mistake("%s (MUSIC): the song is cut short: its sample data ends early, at least %lld bytes are missing (the file "
                "holds %zu); copy the whole file again, or save it again in the tracker",
                path.c_str(), static_cast<long long>(song->bytes_missing), bytes.size());
        song_free(song);
        return;
    }
    std::vector<std::string> left_out;
    song_set_mode(song, PLAY_DEFAULT);
    song_check(song, list_thing, &left_out);
    std::vector<std::string> unknown;
    song_set_mode(song, PLAY_COMPLETE);
    song_check(song, list_thing, &unknown);
    song_free(song);

    // The first things named, then how many more.
    auto some = [](const std::vector<std::string>& things) {
        std::string text;
        for (size_t i = 0; i < things.size() && i < 2; i++) {
            // "effect 4 (vibrato): 3 times, first in ..." is named "effect 4 (vibrato)".
            std::string thing = things[i];
            size_t end = thing.find("): ");
            if (end != std::string::npos) {
                thing = thing.substr(0, end);
                size_t colon = thing.find(':', thing.find('('));
                thing = thing.substr(0, colon) + ")";
            }
            text += (i ? "; " : "") + thing;
        }
        if (things.size() > 2) text += "; and " + std::to_string(things.size() - 2) + " more";
        return text;
    };
    if (mod) {
        // A MOD plays by its trackers' rules whatever the line says.
        *mode_word = "complete";
        if (mode == "default") {
            note("%s: music-mode default: %s is a MOD song, which the intro plays in complete mode, as ProTracker "
                 "plays it (the default mode is the intro's own subset of XM)",
                 setting_at.c_str(), path.c_str());
        } else if (mode == "auto") {
            note("%s: music-mode auto: %s is a MOD song, so the intro plays it in complete mode, as ProTracker plays it",
                 setting_at.c_str(), path.c_str());
        }
    } else if (mode == "auto") {
        if (left_out.empty()) {
            note("%s: music-mode auto: %s plays as written in the default mode, so the intro plays it in that mode",
                 setting_at.c_str(), path.c_str());
        } else {
            *mode_word = "complete";
            note("%s: music-mode auto: %s uses %zu thing%s the default mode leaves out (%s), so the intro plays it "
                 "in complete mode (xmrender --check lists them)",
                 setting_at.c_str(), path.c_str(), left_out.size(), left_out.size() == 1 ? "" : "s",
                 some(left_out).c_str());
        }
    } else if (mode == "default" && !left_out.empty()) {
        note("%s: music-mode default: the intro leaves out %zu thing%s %s uses (%s); without this line it would "
             "play the song in complete mode (xmrender --check lists them)",
             setting_at.c_str(), left_out.size(), left_out.size() == 1 ? "" : "s", path.c_str(),
             some(left_out).c_str());
    }
    if ((mode == "complete" || *mode_word == "complete") && !unknown.empty()) {
        note("%s: even complete mode leaves out %zu thing%s %s uses (%s)", setting_at.c_str(), unknown.size(),
             unknown.size() == 1 ? "" : "s", path.c_str(), some(unknown).c_str());
    }
}

// ---------------------------------------------------------------------------
// The list

// A line of a resource list: NAME KIND FILE, FILE the rest of the line.
struct Line {
    int number = 0;
    std::string name, kind, file;
};

// A list's NAME KIND FILE lines and its settings, each its line number and
// value; false after a message when the list cannot be read.
struct List {
    std::string path, folder;
    std::vector<Line> resources;
    std::vector<std::pair<std::string, Line>> settings; // key, and the value in Line::file
};

static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    text.erase(0, std::min(text.size(), text.find_first_not_of(" \t")));
    return text;
}

static bool parse_list(const std::string& path, List* list) {
    list->path = path;
    size_t slash = path.rfind('/');
    list->folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::error_code error;
    if (!std::filesystem::is_directory(list->folder, error)) {
        mistake("%s: no such folder (an asset folder holds a resources.list and the files it names)",
                list->folder.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        mistake("%s: no such file: an asset folder holds a resources.list (cp assets/resources.list %s/ to start, "
                "then keep only the lines you change)",
                path.c_str(), list->folder.c_str());
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        number++;
        // A list saved with Windows line ends reads the same.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        if (trimmed(text).empty()) continue;
        size_t key_end = text.find_first_of(" \t");
        std::string key = text.substr(0, key_end);
        std::string rest = key_end == std::string::npos ? "" : trimmed(text.substr(key_end));
        Line line;
        line.number = number;
        if (key == "music-mode" || key == "title" || key == "version" || key == "name" || key == "author" ||
            key == "description" || key == "greetings") {
            line.name = key;
            line.file = rest;
            list->settings.push_back({key, line});
            continue;
        }
        size_t kind_end = rest.find_first_of(" \t");
        line.name = key;
        line.kind = rest.substr(0, kind_end);
        line.file = kind_end == std::string::npos ? "" : trimmed(rest.substr(kind_end));
        if (line.kind.empty() || line.file.empty()) {
            mistake("%s:%d: expected NAME KIND FILE (e.g. LOGO BITMAP logo.png), or a setting (title, version, "
                    "name, author, description, greetings, music-mode)",
                    path.c_str(), number);
            continue;
        }
        list->resources.push_back(line);
    }
    return true;
}

static std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file's name in the folder with the same letters in another case, or "".
static std::string other_case(const std::string& folder, const std::string& file) {
    std::error_code error;
    std::filesystem::path wanted = std::filesystem::path(folder) / file;
    std::filesystem::path parent = wanted.parent_path();
    std::string base = lower(wanted.filename().string());
    for (const auto& item : std::filesystem::directory_iterator(parent, error)) {
        std::string there = item.path().filename().string();
        if (lower(there) == base) {
            std::filesystem::path relative = std::filesystem::path(file).parent_path() / there;
            return relative.generic_string();
        }
    }
    return "";
}

// The resource that tells the intro which mode plays its song: the word.
static Entry music_mode_entry(const std::string& word) {
    Entry entry;
    entry.name = "MUSIC_MODE";
    entry.kind = "RCDATA";
    entry.bytes.assign(word.begin(), word.end());
    entry.made = true;
    return entry;
}

static bool is_file(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Every path read, for the depfile.
static std::vector<std::string> inputs;

// Reads the list (with what it leaves out taken from the defaults' list, when
// given) and every file it names. False after the messages, one a mistake.
static bool read_list(const std::string& list_path, const std::string& defaults_list, std::vector<Entry>* entries) {
    List list, defaults;
    if (!parse_list(list_path, &list)) return false;
    // The folder too: a file put in it in place of a default's changes it.
    inputs.push_back(list_path);
    inputs.push_back(list.folder);
    std::error_code error;
    bool own_defaults = defaults_list.empty() ||
                        std::filesystem::equivalent(list_path, defaults_list, error);
    if (!own_defaults) {
        if (!parse_list(defaults_list, &defaults)) return false;
        inputs.push_back(defaults_list);
    }

    // The settings: the last line of each counts, one title line only.
    std::string mode = "auto", mode_at = list_path;
    bool mode_set = false;
    int title_line = 0;
    for (const auto& [key, line] : list.settings) {
        if (key == "music-mode") {
            if (line.file != "auto" && line.file != "default" && line.file != "complete") {
                mistake("%s:%d: music-mode is auto, default or complete, not \"%s\"", list_path.c_str(), line.number,
                        line.file.c_str());
                continue;
            }
            mode = line.file;
            mode_set = mode != "auto";
            mode_at = list_path + ":" + std::to_string(line.number);
        } else if (key == "title") {
            std::string fault = text_fault(line.file);
            if (line.file.empty() || !fault.empty()) {
                mistake("%s:%d: the title is %s", list_path.c_str(), line.number,
                        line.file.empty() ? "empty" : fault.c_str());
            } else if (title_line) {
                mistake("%s:%d: a second title line (the first is line %d); keep one", list_path.c_str(),
                        line.number, title_line);
            } else {
                title_line = line.number;
                Entry entry;
                entry.name = "TITLE";
                entry.kind = "RCDATA";
                entry.bytes.assign(line.file.begin(), line.file.end());
                entry.made = true;
                entries->push_back(std::move(entry));
            }
        } else if (key == "version") {
            if (line.file.find_first_of(" \t") != std::string::npos || !version_ok(line.file)) {
                mistake("%s:%d: version is three numbers, X.Y.Z (not \"%s\")", list_path.c_str(), line.number,
                        line.file.c_str());
            }
        }
        // name, author, description and greetings are the release's words,
        // which scripts/assets-info reads.
    }

    // The resources: the list's own lines, then the defaults' lines it leaves out.
    std::vector<std::pair<Line, const List*>> chosen;
    for (const Line& line : list.resources) {
        bool known = own_defaults;
        std::string names, default_kind;
        for (const Line& standard : defaults.resources) {
            names += (names.empty() ? "" : ", ") + standard.name;
            if (standard.name == line.name) {
                known = true;
                default_kind = standard.kind;
            }
        }
        if (!known) {
            mistake("%s:%d: %s is not one of the intro's resources (%s)", list_path.c_str(), line.number,
                    line.name.c_str(), names.c_str());
            continue;
        }
        if (line.kind != "BITMAP" && line.kind != "RCDATA" && line.kind != "ICON") {
            mistake("%s:%d: unknown kind %s (BITMAP, RCDATA or ICON%s)", list_path.c_str(), line.number,
                    line.kind.c_str(), default_kind.empty() ? "" : ("; " + line.name + " is " + default_kind).c_str());
            continue;
        }
        if (!default_kind.empty() && line.kind != default_kind) {
            mistake("%s:%d: %s is a %s, not a %s", list_path.c_str(), line.number, line.name.c_str(),
                    default_kind.c_str(), line.kind.c_str());
            continue;
        }
        bool again = false;
        for (const auto& [earlier, from] : chosen) {
            if (earlier.name == line.name) {
                mistake("%s:%d: a second %s line (the first is line %d); keep one", list_path.c_str(), line.number,
                        line.name.c_str(), earlier.number);
                again = true;
            }
        }
        if (!again) chosen.push_back({line, &list});
    }
    if (!own_defaults) {
        for (const Line& standard : defaults.resources) {
            bool listed = false;
            for (const Line& line : list.resources) listed = listed || line.name == standard.name;
            if (listed) continue;
            note("%s: no %s line, so the default %s: %s/%s", list_path.c_str(), standard.name.c_str(),
                 standard.name.c_str(), defaults.folder.c_str(), standard.file.c_str());
            chosen.push_back({standard, &defaults});
        }
    }

    bool song_checked = false;
    for (const auto& [line, from] : chosen) {
        Entry entry;
        entry.name = line.name;
        entry.kind = line.kind;
        std::string path = from->folder + "/" + line.file;
        if (!is_file(path)) {
            std::string hint = other_case(from->folder, line.file);
            std::string standard = defaults.folder + "/" + line.file;
            if (!hint.empty()) {
                mistake("%s:%d: %s: no file %s in %s, but there is %s (the names differ in case): write %s on this "
                        "line, or rename the file",
                        from->path.c_str(), line.number, line.name.c_str(), line.file.c_str(),
                        from->folder.c_str(), hint.c_str(), hint.c_str());
                continue;
            }
            if (from == &list && !own_defaults && is_file(standard)) {
                note("%s:%d: %s: no %s in %s, so the default one: %s", list_path.c_str(), line.number,
                     line.name.c_str(), line.file.c_str(), list.folder.c_str(), standard.c_str());
                path = standard;
            } else {
                mistake("%s:%d: %s: no file %s in %s: put the file there, or mend its name on this line",
                        from->path.c_str(), line.number, line.name.c_str(), line.file.c_str(),
                        from->folder.c_str());
                continue;
            }
        }
        inputs.push_back(path);
        entry.file = path;
        if (entry.kind == "BITMAP" || entry.kind == "ICON") {
            if (!read_picture(entry.name, entry.kind, path, &entry.bytes, &entry.made)) continue;
        } else {
            std::error_code size_error;
            uintmax_t size = std::filesystem::file_size(path, size_error);
            if (entry.name == "MUSIC" && !size_error && size > uintmax_t(song_limit)) {
                mistake("%s (MUSIC): %ju bytes, more than the %lld a song can have in the %s intro; make the song "
                        "smaller (fewer or shorter samples)",
                        path.c_str(), size, static_cast<long long>(song_limit), song_platform.c_str());
                continue;
            }
            if (!read_file(path, &entry.bytes)) {
                mistake("%s (%s): the file cannot be read", path.c_str(), entry.name.c_str());
                continue;
            }
            if (entry.name == "MUSIC") {
                song_checked = true;
                std::string word;
                check_song(path, entry.bytes, mode, mode_at, mode_set, &word);
                if (!word.empty()) entries->push_back(music_mode_entry(word));
            }
        }
        entries->push_back(std::move(entry));
    }
    // A list with no song (one the tests embed) carries the mode as asked.
    if (!song_checked && mode_set) entries->push_back(music_mode_entry(mode));
    return mistakes == 0;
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

static int write_resource_script(const std::vector<Entry>& entries, const std::string& out_path) {
    std::error_code error;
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
            std::string path = std::filesystem::absolute(entry.file, error).lexically_normal().generic_string();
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

// The depfile: OUT and every file read, so the build embeds again when one
// changes, is added or goes. A space, '#' or '\' is escaped, a '$' doubled.
static bool write_depfile(const std::string& depfile, const std::string& out_path) {
    auto escaped = [](const std::string& path) {
        std::string text;
        for (char c : path) {
            if (c == ' ' || c == '#' || c == '\\') text += '\\';
            if (c == '$') text += '$';
            text += c;
        }
        return text;
    };
    std::string text = escaped(out_path) + ":";
    for (const std::string& input : inputs) text += " \\\n  " + escaped(input);
    return write_whole(depfile, text + "\n");
}

static int usage() {
    std::fprintf(stderr,
                 "usage: embed [OPTIONS] LIST OUT.cpp\n"
                 "       embed --rc [OPTIONS] LIST OUT.rc\n"
                 "       embed --check [OPTIONS] LIST\n"
                 "       embed --picture NAME FILE OUT.bmp\n"
                 "OPTIONS: --defaults LIST (the list whose lines LIST leaves out are taken), --depfile FILE,\n"
                 "         --platform linux|windows|web (the intro the song must fit)\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--picture") == 0) {
        int status = write_picture(argv[2], argv[3], argv[4]);
        fonts_stop();
        return status;
    }
    bool resource_script = false, check = false;
    std::string defaults_list, depfile;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        if (argument == "--rc") {
            resource_script = true;
        } else if (argument == "--check") {
            check = true;
        } else if ((argument == "--defaults" || argument == "--depfile" || argument == "--platform") && i + 1 < argc) {
            std::string value = argv[++i];
            if (argument == "--defaults") {
                defaults_list = value;
            } else if (argument == "--depfile") {
                depfile = value;
            } else {
                bool known = false;
                for (const SongLimit& limit : song_limits) {
                    if (value != limit.platform) continue;
                    known = true;
                    song_limit = limit.bytes;
                    song_platform = value;
                }
                if (!known) return usage();
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            return usage();
        } else {
            paths.push_back(argument);
        }
    }
    if ((resource_script && check) || paths.size() != (check ? 1u : 2u)) return usage();
    std::string list_path = paths[0];

    std::vector<Entry> entries;
    bool ok = read_list(list_path, defaults_list, &entries);
    fonts_stop();
    if (!ok) return 1;
    if (check) {
        std::fputs(notes.c_str(), stdout);
        return 0;
    }
    std::string out_path = paths[1];
    int status = resource_script ? write_resource_script(entries, out_path)
                                 : (write_whole(out_path, cpp_table(entries)) ? 0 : 1);
    if (status == 0 && !depfile.empty() && !write_depfile(depfile, out_path)) status = 1;
    return status;
}
