// skip_check.cpp - no skipped case passes unseen in the Windows and browser
// builds, where each test program is one test of ctest and a skip inside it
// would count as a pass. Linked into those programs only: it lists every
// case that skipped, with its reason, at the end of the program's output and
// in BUILD_DIR/skipped/PROGRAM.txt (make test-windows and make test-web list
// these files at the end of the run), and fails the program for a skip that
// is not in ALLOWED below.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The cases a platform cannot run, and the reason each gives when it skips
// (the start of its message). This is the one list: any other skip fails.
struct AllowedSkip {
    const char* platform;
    const char* test;
    const char* reason;
};
const AllowedSkip ALLOWED[] = {
    // WebAssembly has no way to cap a program's memory.
    {"web", "OutputFixture.PlayWithoutOutputOrMemoryFails", "this system cannot cap a process's memory"},
    // WebAssembly's vectors are 128 bits wide, no wider.
    {"web", "MixerKernels.TheWideLoopsGiveTheSameBitsAsTheBaselineOnes", "this processor has no wider vectors"},
    // Without wider vectors, the build holds only the border's select loop.
    {"web", "PassesExact.TheBorderDrawnTheOtherWayGivesTheSameFrames",
     "the two border loops are not compared: this build holds only the select loop"},
    // The Windows test build has no memory cap of its own (the tests' cap
    // is an address-space limit, which Windows does not have).
    {"windows", "OutputFixture.PlayWithoutOutputOrMemoryFails", "this system cannot cap a process's memory"},
    // The masked loop needs AVX-512, which not every processor running the
    // tests has.
    {"windows", "PassesExact.TheBorderDrawnTheOtherWayGivesTheSameFrames",
     "the two border loops are not compared: this processor lacks the 512-bit masked stores"},
};

#if defined(__EMSCRIPTEN__)
const char* const PLATFORM = "web";
#else
const char* const PLATFORM = "windows";
#endif

struct Skip {
    std::string test, reason;
    bool allowed = false;
};
std::vector<Skip> skips;

bool allowed(const Skip& skip) {
    for (const AllowedSkip& a : ALLOWED)
        if (skip.test == a.test && std::string(PLATFORM) == a.platform && skip.reason.rfind(a.reason, 0) == 0)
            return true;
    return false;
}

// Notes each case that ended skipped, with the message it gave.
class SkipListener : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        const testing::TestResult* result = info.result();
        if (!result->Skipped()) return;
        Skip skip;
        skip.test = std::string(info.test_suite_name()) + "." + info.name();
        for (int i = 0; i < result->total_part_count(); i++)
            if (result->GetTestPartResult(i).skipped()) skip.reason = result->GetTestPartResult(i).message();
        skip.allowed = allowed(skip);
        skips.push_back(skip);
    }
};

// After the last case: the list, and a failure for each skip not allowed.
class SkipCheck : public testing::Environment {
    void TearDown() override {
        std::string program = TEST_PROGRAM;
        std::string text;
        for (const Skip& s : skips)
            text += "skipped: " + program + ": " + s.test + ": " + s.reason +
                    (s.allowed ? " (allowed: the platform cannot run it)\n" : " (NOT ALLOWED: only the cases the platform cannot run may skip)\n");
        std::printf("%s", text.c_str());
        std::error_code error;
        std::filesystem::create_directories(BUILD_DIR "/skipped", error);
        if (FILE* file = std::fopen((BUILD_DIR "/skipped/" + program + ".txt").c_str(), "w")) {
            std::fputs(text.c_str(), file);
            std::fclose(file);
        }
        for (const Skip& s : skips)
            if (!s.allowed) ADD_FAILURE() << s.test << " skipped (" << s.reason << "), and it is not a case this platform cannot run";
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new SkipListener);
    testing::AddGlobalTestEnvironment(new SkipCheck);
    return true;
}();

} // namespace
