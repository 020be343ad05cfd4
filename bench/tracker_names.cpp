// tracker_names - for each file named, the tracker that saved it as the
// music player recognises it: a line "FILE<tab>KIND<tab>NAME", the name's
// line breaks and backslashes written as \n and \\ so each file keeps one
// line. bench/tracker-check compares these names with openmpt123's.
#include <cstdio>
#include <vector>

#include "music/tracker.h"

int main(int argc, char** argv) {
    int failures = 0;
    for (int i = 1; i < argc; i++) {
        FILE* file = std::fopen(argv[i], "rb");
        if (!file) {
            std::fprintf(stderr, "tracker_names: cannot open %s\n", argv[i]);
            failures++;
            continue;
        }
        std::vector<uint8_t> bytes;
        uint8_t block[65536];
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + got);
        bool failed = std::ferror(file);
        std::fclose(file);
        if (failed) {
            std::fprintf(stderr, "tracker_names: cannot read %s\n", argv[i]);
            failures++;
            continue;
        }
        Tracker tracker = tracker_of(bytes.data(), bytes.size());
        std::string name;
        for (char c : tracker.name) name += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
        std::printf("%s\t%s\t%s\n", argv[i], tracker_kind_name(tracker.kind), name.c_str());
    }
    return failures ? 1 : 0;
}
