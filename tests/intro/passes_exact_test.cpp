// Bit-exactness guard for the drawing passes: the real intro runs headless
// over a fixed script (cursor keys, the frame-rate counter, clock jumps that
// hurry the text scroller through its stages, Escape with a wrapping wipe
// radius, the exit phase) and every flipped page is hashed, hidden row tail
// included. The hashes must match the recorded ones frame for frame, so a
// faster pass that changes a single bit of any frame fails here.
//
// Two runs use patterned stand-ins for the pictures (with black holes,
// luminance ramps and text-line markers), so they do not move when the art
// changes; a third uses the embedded art, whose digest is kept with the
// hashes: once the pictures change, that run fails until the hashes are
// recorded again. After a deliberate change to what the passes draw, or to
// the art, record them with `make record-passes`: this file built as its own
// program (RECORD_PASSES set) rewrites tests/intro/passes_exact.ref. A test
// run never writes it, whatever its environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "display/picture_list.h"
#include "intro/passes.h"
#include "shell/shell.h"
#include "tests/support/headless_run.h"
#include "tests/support/patterned_pictures.h"

namespace {

const char* const REFERENCE_FILE = SOURCE_DIR "/tests/intro/passes_exact.ref";

// FNV-1a over the 32-bit words of a page.
void hash_page(const uint32_t* pixels, int32_t row_bytes, uint32_t, void* user) {
    uint64_t h = 0xCBF29CE484222325ull;
    size_t words = size_t(row_bytes / 4) * 240;
    for (size_t i = 0; i < words; i++) h = (h ^ pixels[i]) * 0x100000001B3ull;
    static_cast<std::vector<uint64_t>*>(user)->push_back(h);
}

struct Scenario {
    const char* name;
    int32_t row_bytes;
    uint32_t frame_num, frame_den; // milliseconds per flip
    bool embedded_art;             // the intro's own pictures instead of the stand-ins
};

const Scenario scenarios[] = {
    {"pitch320_u2", 1280, 40, 1, false},   // 40 ms frames: u = 2
    {"pitch336_u1", 1344, 1000, 60, false}, // 60 frames a second: u = 1, a longer row
    {"embedded_u2", 1280, 40, 1, true},
};

// Runs the intro over the fixed script and returns the hash of every flip.
std::vector<uint64_t> run_scenario(const Scenario& s) {
    headless_reset(0);
    if (!s.embedded_art) install_patterned_pictures();
    headless_set_row_bytes(s.row_bytes);
    headless_set_frame_time(s.frame_num, s.frame_den);
    std::vector<uint64_t> hashes;
    headless_set_flip_hook(hash_page, &hashes);

    script_at(2, SCRIPT_KEY, KEY_SPACE); // the counter on
    for (int i = 0; i < 3; i++) script_at(5, SCRIPT_KEY, KEY_LEFT);
    script_at(9, SCRIPT_KEY, KEY_UP);
    // Clock jumps: big steps complete reveals and wipes at once.
    script_at(20, SCRIPT_CLOCK_ADVANCE, 4000);
    for (int i = 0; i < 6; i++) script_at(40, SCRIPT_KEY, KEY_RIGHT);
    script_at(130, SCRIPT_CLOCK_ADVANCE, 2100);
    script_at(131, SCRIPT_CLOCK_ADVANCE, 2100);
    for (int i = 0; i < 5; i++) script_at(150, SCRIPT_KEY, KEY_DOWN);
    script_at(260, SCRIPT_CLOCK_ADVANCE, 30);
    script_at(330, SCRIPT_KEY, KEY_SPACE); // off for a while
    script_at(370, SCRIPT_KEY, KEY_SPACE);
    script_at(420, SCRIPT_CLOCK_ADVANCE, 7000);
    script_at(600, SCRIPT_CLOCK_ADVANCE, 2500);
    script_at(700, SCRIPT_KEY, KEY_ESCAPE);
    // While the wipe runs: a jump that wraps the 8-bit radius.
    script_at(788, SCRIPT_CLOCK_ADVANCE, 1500);
    app_main();
    return hashes;
}

// FNV-1a over the bytes of the seven embedded pictures.
uint64_t art_digest() {
    headless_reset(0);
    uint64_t h = 0xCBF29CE484222325ull;
    for (const PictureEntry& picture : picture_list) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (!platform_resource_find(picture.resource, &data, &size)) continue;
        for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 0x100000001B3ull;
    }
    return h;
}

struct Reference {
    uint64_t art = 0; // art_digest when recorded
    std::map<std::string, std::vector<uint64_t>> runs;
};

Reference read_reference() {
    Reference reference;
    std::ifstream in(REFERENCE_FILE);
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("art ", 0) == 0) {
            reference.art = std::strtoull(line.c_str() + 4, nullptr, 16);
            continue;
        }
        if (line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        reference.runs[current].push_back(std::strtoull(line.c_str(), nullptr, 16));
    }
    return reference;
}

[[maybe_unused]] void write_reference(const std::map<std::string, std::vector<uint64_t>>& runs, uint64_t art) {
    std::ofstream out(REFERENCE_FILE);
    out << "# Hash of every flipped page of the intro over a fixed script (tests/intro/passes_exact_test.cpp).\n";
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(art));
    out << "art " << text << "\n";
    for (const auto& [name, hashes] : runs) {
        out << "[" << name << "]\n";
        for (uint64_t h : hashes) {
            std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
            out << text << "\n";
        }
    }
}

// A run's hashes against the recorded ones, frame for frame.
void expect_recorded_frames(const std::vector<uint64_t>& got, const std::vector<uint64_t>& want, const char* name) {
    ASSERT_FALSE(want.empty()) << "no recorded hashes for " << name << " in " << REFERENCE_FILE;
    EXPECT_EQ(got.size(), want.size()) << name << ": frame count";
    for (size_t i = 0; i < got.size() && i < want.size(); i++)
        ASSERT_EQ(got[i], want[i]) << name << ": frame " << i << " differs";
}

TEST(PassesExact, EveryFrameMatchesTheRecordedHashes) {
    std::map<std::string, std::vector<uint64_t>> runs;
    for (const Scenario& s : scenarios) {
        headless_reset(0);
        if (s.embedded_art) {
            ASSERT_TRUE(embedded_pictures_present()) << "the seven pictures are not embedded";
        }
        runs[s.name] = run_scenario(s);
        ASSERT_TRUE(headless_error_boxes().empty()) << s.name << ": " << headless_error_boxes()[0];
        ASSERT_GT(runs[s.name].size(), 900u) << s.name << ": the script ends too early";
    }
    headless_set_flip_hook(nullptr, nullptr);
    uint64_t art = art_digest();
#if RECORD_PASSES
    write_reference(runs, art);
    std::printf("recorded %s\n", REFERENCE_FILE);
    return;
#endif

    Reference reference = read_reference();
    for (const Scenario& s : scenarios) {
        if (s.embedded_art && art != reference.art) {
            char digests[64];
            std::snprintf(digests, sizeof digests, "%016llx, recorded %016llx", static_cast<unsigned long long>(art),
                          static_cast<unsigned long long>(reference.art));
            ADD_FAILURE() << s.name << ": the embedded pictures are not the ones the hashes were recorded with "
                          << "(digest " << digests << "). If the change to the art is meant, record the hashes "
                          << "again with `make record-passes`, then commit " << REFERENCE_FILE;
            continue;
        }
        expect_recorded_frames(runs[s.name], reference.runs[s.name], s.name);
    }
}

// The border pass has two ways of drawing (masked stores where the
// processor has them, a select loop everywhere); each draws the recorded
// frames. Only where the build holds both and this processor runs both.
TEST(PassesExact, TheBorderDrawnTheOtherWayGivesTheSameFrames) {
#if !WIDE_VECTOR_LOOPS
    GTEST_SKIP() << "the two border loops are not compared: this build holds only the select loop";
#else
    if (widest_vectors() < 512)
        GTEST_SKIP() << "the two border loops are not compared: this processor lacks the 512-bit masked stores "
                     << "(it runs " << widest_vectors() << "-bit vectors), so only the select loop runs here";
    const Scenario& s = scenarios[0];
    Reference reference = read_reference();
    bool usual = frame_overlay_masked;
    for (bool masked : {false, true}) {
        frame_overlay_masked = masked;
        std::vector<uint64_t> got = run_scenario(s);
        frame_overlay_masked = usual;
        headless_set_flip_hook(nullptr, nullptr);
        ASSERT_TRUE(headless_error_boxes().empty()) << headless_error_boxes()[0];
        SCOPED_TRACE(masked ? "the masked loop" : "the select loop");
        expect_recorded_frames(got, reference.runs[s.name], s.name);
    }
#endif
}

} // namespace
