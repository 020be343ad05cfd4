// replay_main.cpp - runs the fuzz entry over files, without libFuzzer, so the
// findings kept as regression fixtures are replayed by every test run.
//
// Usage: xm_fuzz_replay FILE_OR_FOLDER... (picture_fuzz_replay the same)
//
// The song fuzzer takes the playback mode from the lowest bit of an input's
// last byte; built with REPLAY_BOTH_MODES, each input is replayed a second
// time with that bit flipped, so every kept song is played in both modes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static bool replay(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
#ifdef REPLAY_BOTH_MODES
    if (!bytes.empty()) {
        bytes.back() ^= 1;
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replayed %s (%zu bytes) in both modes\n", path.c_str(), bytes.size());
#else
    std::printf("replayed %s (%zu bytes)\n", path.c_str(), bytes.size());
#endif
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) ok = replay(file) && ok;
        } else {
            ok = replay(path) && ok;
        }
    }
    return ok ? 0 : 1;
}
