// intro_music_test.cpp - what the intro plays is what xmrender renders: the
// intro runs headless with its embedded song, the wave device moving on by
// one frame's worth of sound per flip, and the sound it played is compared
// byte for byte with xmrender's render of assets/music.xm (in complete mode
// when the assets say so).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/music.h"
#include "shell/shell.h"
#include "tests/support/headless_run.h"

namespace {

const uint32_t RATE = 44100;
const uint32_t FRAMES_PER_FLIP = RATE / 60; // the headless clock's default 1000/60 ms per flip

// Plays one flip's worth of sound, then waits until the mixing thread has
// mixed again what the device finished, as a real device's pace would allow.
void play_one_flip(const uint32_t*, int32_t, uint32_t, void*) {
    headless_wave_advance(FRAMES_PER_FLIP * 4);
    for (int tries = 0; tries < 5000 && !music_output_caught_up(); tries++) platform_sleep_ms(1);
}

// The samples of a 16-bit stereo WAV file, or nothing.
std::vector<int16_t> read_wav_samples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8 | uint32_t(bytes[at + 6]) << 16 |
                        uint32_t(bytes[at + 7]) << 24;
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
            std::vector<int16_t> samples(count);
            for (size_t k = 0; k < count; k++)
                samples[k] = int16_t(uint16_t(bytes[at + 8 + 2 * k]) | uint16_t(bytes[at + 9 + 2 * k]) << 8);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace

TEST(IntroMusic, TheIntroPlaysExactlyWhatXmrenderRenders) {
    fresh_machine_with_stand_ins(2000);
    headless_wave_keep_played(true);
    headless_set_flip_hook(play_one_flip, nullptr);
    script_at(300, SCRIPT_CLOSE);
    ASSERT_EQ(app_main(), 1);
    headless_set_flip_hook(nullptr, nullptr);
    std::vector<int16_t> played = headless_wave_played();
    headless_wave_keep_played(false);
    ASSERT_GE(played.size(), size_t(FRAMES_PER_FLIP) * 2 * 300) << "five seconds of sound";

    std::string wav = std::string(BUILD_DIR) + "/intro_music_check.wav";
    std::string command = std::string(XMRENDER_COMMAND) + " " + SOURCE_DIR + "/assets/music.xm " + wav + " --seconds 6";
    // Assets set to complete mode ("music-mode complete") are rendered in it too.
    const uint8_t* mode = nullptr;
    size_t mode_size = 0;
    if (platform_resource_find("MUSIC_MODE", &mode, &mode_size) && mode_size == 8 &&
        std::memcmp(mode, "complete", 8) == 0) {
        command += " --full";
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<int16_t> rendered = read_wav_samples(wav);
    std::remove(wav.c_str());
    ASSERT_GE(rendered.size(), played.size());
    for (size_t k = 0; k < played.size(); k++)
        ASSERT_EQ(played[k], rendered[k]) << "frame " << k / 2 << (k % 2 ? " right" : " left");
}
