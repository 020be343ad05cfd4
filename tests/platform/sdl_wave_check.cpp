// sdl_wave_check.cpp - the SDL wave device: it plays the ring round and round
// from its first frame, counts the bytes it has played, plays silence before a
// ring is given and after a reset, and cannot be opened without an audio
// driver; with the player and its mixing thread on it, it plays the song just
// as xmrender renders it. SDL's disk driver writes what is played to a file,
// which is read back here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "music/music.h"
#include "platform/platform.h"

namespace {

// One file per process: ctest runs the cases of this program side by side.
const std::string DISK_FILE = std::string(BUILD_DIR) + "/sdl_wave_disk-" + std::to_string(getpid()) + ".raw";

// delay_ms: the disk driver's pause between pieces of 1024 frames.
void use_driver(const char* driver, const char* delay_ms = "1") {
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", DISK_FILE.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", delay_ms, 1);
}

std::vector<int16_t> read_samples(const std::string& path, size_t skip_bytes) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < skip_bytes) return {};
    std::vector<int16_t> values((bytes.size() - skip_bytes) / 2);
    const char* at = bytes.data() + skip_bytes;
    for (size_t k = 0; k < values.size(); k++)
        values[k] = int16_t(uint16_t(uint8_t(at[2 * k])) | uint16_t(uint8_t(at[2 * k + 1])) << 8);
    return values;
}

std::vector<int16_t> read_disk_file() { return read_samples(DISK_FILE, 0); }

// Waits (polling, with a generous limit) until the device has played at least
// the given number of bytes.
bool wait_for_position(uint32_t bytes) {
    for (int tries = 0; tries < 20000; tries++) {
        if (platform_wave_position() >= bytes) return true;
        platform_sleep_ms(1);
    }
    return false;
}

// A ring of frames that are never silent: frame k is (k + 1, -(k + 1)).
std::vector<int16_t> numbered_ring(int frames) {
    std::vector<int16_t> ring(size_t(frames) * 2);
    for (int k = 0; k < frames; k++) {
        ring[size_t(2 * k)] = int16_t(k + 1);
        ring[size_t(2 * k + 1)] = int16_t(-(k + 1));
    }
    return ring;
}

} // namespace

TEST(SdlWave, PlaysTheRingRoundAndRoundAndCountsTheBytes) {
    use_driver("disk");
    std::remove(DISK_FILE.c_str());
    const int frames = 3001; // not a multiple of the device's pieces
    std::vector<int16_t> ring = numbered_ring(frames);
    ASSERT_TRUE(platform_wave_open(44100));
    ASSERT_TRUE(platform_wave_write_ring(ring.data(), uint32_t(ring.size() * 2)));
    ASSERT_TRUE(wait_for_position(uint32_t(frames) * 4 * 3 + 100));
    uint32_t counted = platform_wave_position();
    platform_wave_close();

    EXPECT_EQ(counted % 4, 0u);
    std::vector<int16_t> played = read_disk_file();
    // Silence until the ring was written, then the ring from its first frame.
    size_t start = 0;
    while (start < played.size() && played[start] == 0) start++;
    ASSERT_LT(start, played.size());
    EXPECT_EQ(start % 2, 0u);
    size_t looped = played.size() - start;
    ASSERT_GE(looped * 2, size_t(counted));
    for (size_t k = 0; k < looped; k++) {
        ASSERT_EQ(played[start + k], ring[k % ring.size()]) << "value " << k << " after the silence";
    }
}

TEST(SdlWave, AfterAResetTheRingIsNoLongerRead) {
    use_driver("disk");
    std::remove(DISK_FILE.c_str());
    std::vector<int16_t> ring = numbered_ring(500);
    ASSERT_TRUE(platform_wave_open(22050));
    ASSERT_TRUE(platform_wave_write_ring(ring.data(), uint32_t(ring.size() * 2)));
    ASSERT_TRUE(wait_for_position(4000));
    platform_wave_reset();
    EXPECT_EQ(platform_wave_position(), 0u);
    // A mark written into the ring after the reset must never be played.
    const int16_t mark = 0x7777;
    for (int16_t& v : ring) v = mark;
    platform_sleep_ms(60);
    EXPECT_EQ(platform_wave_position(), 0u);
    platform_wave_close();
    std::vector<int16_t> played = read_disk_file();
    ASSERT_FALSE(played.empty());
    for (size_t k = 0; k < played.size(); k++) ASSERT_NE(played[k], mark) << "value " << k;
    EXPECT_EQ(played.back(), 0);
}

TEST(SdlWave, DummyDriverAdvancesAndReopens) {
    use_driver("dummy");
    std::vector<int16_t> ring = numbered_ring(2048);
    for (uint32_t rate : {44100u, 48000u}) {
        ASSERT_TRUE(platform_wave_open(rate));
        ASSERT_TRUE(platform_wave_write_ring(ring.data(), uint32_t(ring.size() * 2)));
        ASSERT_TRUE(wait_for_position(8192));
        platform_wave_close();
        EXPECT_EQ(platform_wave_position(), 0u);
    }
}

TEST(SdlWave, OpenFailsWithoutAnAudioDriver) {
    use_driver("no-such-driver");
    EXPECT_FALSE(platform_wave_open(44100));
    std::vector<int16_t> ring = numbered_ring(16);
    EXPECT_FALSE(platform_wave_write_ring(ring.data(), uint32_t(ring.size() * 2)));
    platform_wave_close(); // harmless when nothing is open
    use_driver("dummy");
    EXPECT_FALSE(platform_wave_open(0));
    EXPECT_TRUE(platform_wave_open(44100));
    EXPECT_FALSE(platform_wave_write_ring(nullptr, 64));
    EXPECT_FALSE(platform_wave_write_ring(ring.data(), 2));
    platform_wave_close();
}

TEST(SdlWave, WithThePlayerItPlaysTheSongAsXmrenderRendersIt) {
    // About twice real time: the mixing thread refills the ring as it would
    // on a sound card, with a second of slack.
    use_driver("disk", "10");
    std::remove(DISK_FILE.c_str());
    use_resource_stream();
    ASSERT_TRUE(music_output_open(44100));
    Song* song = song_load("MUSIC", nullptr);
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(song_play(song));
    const uint32_t seconds = 4; // twice round the ring
    ASSERT_TRUE(wait_for_position(seconds * 44100 * 4));
    song_free(song);
    music_output_close();

    std::string wav = std::string(BUILD_DIR) + "/sdl_wave_song.wav";
    std::string command = std::string(BUILD_DIR) + "/xmrender " + SOURCE_DIR + "/assets/music.xm " + wav + " --seconds 5";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<int16_t> rendered = read_samples(wav, 44); // after the WAV header
    std::remove(wav.c_str());
    std::vector<int16_t> played = read_disk_file();
    const size_t compared = size_t(seconds) * 44100 * 2;
    ASSERT_GE(rendered.size(), compared);

    // The file begins with the silent pieces played before the ring was
    // written; the song starts at one of the piece boundaries within them.
    bool found = false;
    for (size_t start = 0; start + compared <= played.size() && !found; start += 2048) {
        found = std::equal(rendered.begin(), rendered.begin() + long(compared), played.begin() + long(start));
        if (start < played.size() && played[start] != 0) break;
    }
    EXPECT_TRUE(found) << "the first " << seconds << " s played are not the song as rendered";
}
