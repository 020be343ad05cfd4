// headless_wave.cpp - a wave device that plays only when its caller says so.
// The byte count moves on by exactly what the caller advances; what it
// "plays" is read from the ring at that moment and can be kept.
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/headless/headless_internal.h"

namespace {
std::atomic<bool> wave_open{false};
std::atomic<uint32_t> wave_position{0};
uint32_t wave_rate = 0;
int16_t* ring = nullptr;
uint32_t ring_bytes = 0;
// Where in the ring the next byte is played. Kept apart from the byte count,
// which wraps at 2^32 (not a whole number of rings) while the ring plays on.
uint32_t ring_at = 0;
bool keep_played = false;
std::vector<int16_t> played;
std::mutex wave_lock; // the caller's thread and the mixing thread both look at the ring's state
} // namespace


bool platform_wave_open(uint32_t rate) {
    if (headless_wave_open_fails()) return false;
    std::lock_guard<std::mutex> hold(wave_lock);
    wave_open = true;
    wave_rate = rate;
    wave_position = 0;
    ring = nullptr;
    ring_bytes = 0;
    played.clear();
    return true;
}

bool platform_wave_write_ring(int16_t* samples, uint32_t bytes) {
    std::lock_guard<std::mutex> hold(wave_lock);
    if (!wave_open || !samples || bytes < 4) return false;
    ring = samples;
    ring_bytes = bytes & ~3u;
    ring_at = 0;
    wave_position = 0;
    return true;
}

uint32_t platform_wave_position() { return wave_position.load(); }

void platform_wave_reset() {
    std::lock_guard<std::mutex> hold(wave_lock);
    ring = nullptr;
    ring_bytes = 0;
    wave_position = 0;
}

void platform_wave_close() {
    std::lock_guard<std::mutex> hold(wave_lock);
    wave_open = false;
    ring = nullptr;
    ring_bytes = 0;
}

void headless_wave_advance(uint32_t bytes) { headless_wave_play(bytes, nullptr); }

void headless_wave_play(uint32_t bytes, int16_t* into) {
    std::lock_guard<std::mutex> hold(wave_lock);
    if (!wave_open || !ring) return;
    bytes &= ~3u;
    // What is played, in at most two stretches of the ring (the second one
    // from its start, after the end is passed); the ring may be shorter than
    // what is played, so it is walked until all is copied.
    uint32_t at = ring_at;
    for (uint32_t done = 0; done < bytes;) {
        uint32_t stretch = ring_bytes - at < bytes - done ? ring_bytes - at : bytes - done;
        const int16_t* from = ring + at / 2;
        if (keep_played) played.insert(played.end(), from, from + stretch / 2);
        if (into) {
            std::memcpy(into, from, stretch);
            into += stretch / 2;
        }
        done += stretch;
        at += stretch;
        if (at >= ring_bytes) at = 0;
    }
    ring_at = at;
    wave_position += bytes;
}

void headless_wave_keep_played(bool keep) {
    std::lock_guard<std::mutex> hold(wave_lock);
    keep_played = keep;
    if (!keep) played.clear();
}

const std::vector<int16_t>& headless_wave_played() { return played; }
bool headless_wave_is_open() { return wave_open; }
uint32_t headless_wave_rate() { return wave_rate; }
