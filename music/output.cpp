// output.cpp - the device: the wave device, the ring it loops over, and the
// mixing step.
//
// song_play has the render (render.cpp) fill the ring with the song's first
// 100 blocks (about 20 ms each), hands the whole ring to the device once,
// and starts the mixing step in the background (the platform's: a thread of
// its own, or in the browser the sound callback and each flip). The step
// reads the device's play position about every 5 ms and has the render fill
// again each block the device has finished playing, so the ring always
// holds the next two seconds.
//
// The main thread and the mixing step share the atomics below and nothing
// else. Everything else here is touched by the mixing step alone while it runs,
// and by the main thread only before it starts and after it has ended.
#include <atomic>
#include <cstdlib>

#include "music/output.h"
#include "music/render.h"
#include "music/stream.h"
#include "platform/platform.h"

// The ring holds at least two blocks of about 20 ms.
static const int32_t SHORTEST_RING_MS = 20;
static const int32_t BLOCK_MS = 20;
static const uint32_t MIXING_POLL_MS = 5;
static const int32_t MIX_BUFFER_ALIGN = 16;
static const int32_t MIX_BUFFER_SPARE = 256;
static const int32_t BYTES_PER_FRAME = 4;

int32_t buffer_ms = DEFAULT_BUFFER_MS;
int32_t ring_length = 0;
int16_t* ring_samples = nullptr;
float* mix_buffer = nullptr;
Song* playing_song = nullptr;

static bool output_open = false;
static void* mix_buffer_memory = nullptr;
static std::atomic<int32_t> write_block{0};
static std::atomic<uint8_t> mixing_busy{0};
static PlatformBackground* mixing = nullptr;

// Where the device is inside the ring. Its byte count is 32 bits and wraps
// after 2^32 bytes, which is not a whole number of rings; so the ring offset
// moves on by the difference between readings instead of being taken from
// the count, and the block under the play position never jumps.
static uint32_t device_last_bytes = 0;
static uint32_t device_ring_offset = 0;
static std::atomic<uint32_t> device_handled_bytes{0};

// The output's own allocations (the ring and the float image), counted so
// the tests can see every failure path run and nothing left behind. Only
// the main thread allocates and frees them.
static int32_t allocation_to_fail = 0; // the n-th from now fails; 0: none
static int32_t allocations_held = 0;

static void* output_calloc(size_t bytes) {
    if (allocation_to_fail > 0 && --allocation_to_fail == 0) return nullptr;
    void* memory = calloc(bytes, 1);
    if (memory) allocations_held++;
    return memory;
}

static void output_free(void* memory) {
    if (!memory) return;
    free(memory);
    allocations_held--;
}

void music_fail_allocation(int32_t n) { allocation_to_fail = n > 0 ? n : 0; }
int32_t music_output_allocations() { return allocations_held; }

int32_t ring_block_count() { return block_length > 0 ? ring_length / block_length : 0; }
int32_t ring_write_block() { return write_block.load(); }
bool music_output_is_open() { return output_open; }
bool music_playing() { return playing_song != nullptr; }

// ---------------------------------------------------------------------------
// Opening and closing

bool music_output_open(int32_t rate, int32_t ring_ms) {
    if (!stream_callbacks_installed()) return false;
    if (playing_song) song_stop(playing_song);
    music_output_close();
    if (rate < MIN_MIX_RATE || rate > MAX_MIX_RATE) return false;
    if (ring_ms < SHORTEST_RING_MS) return false;
    buffer_ms = ring_ms;
    if (!platform_wave_open(static_cast<uint32_t>(rate))) return false;
    output_open = true;
    render_open(rate);
    ring_length = (buffer_ms / BLOCK_MS) * block_length * 2;
    return true;
}

void music_output_close() {
    if (!output_open) return;
    platform_wave_reset();
    platform_wave_close();
    output_open = false;
    render_close();
    // The device no longer reads the ring.
    output_free(ring_samples);
    ring_samples = nullptr;
}

// ---------------------------------------------------------------------------
// The block fill: the render over the ring's next block

void fill_block() {
    int32_t block = write_block.load();
    int32_t start = block * block_length;
    render_block(mix_buffer + 2 * start, ring_samples + 2 * start, start);
    write_block.store(block + 1 == ring_block_count() ? 0 : block + 1);
}

// ---------------------------------------------------------------------------
// The mixing step

int32_t mix_pending_blocks() {
    if (!playing_song || !mix_buffer) return 0;
    uint32_t bytes = platform_wave_position();
    uint32_t ring_bytes = static_cast<uint32_t>(ring_length) * BYTES_PER_FRAME;
    uint32_t moved = bytes - device_last_bytes;
    device_last_bytes = bytes;
    device_ring_offset = static_cast<uint32_t>((static_cast<uint64_t>(device_ring_offset) + moved) % ring_bytes);
    int32_t playing_block = static_cast<int32_t>(device_ring_offset / BYTES_PER_FRAME) / block_length;
    int32_t mixed = 0;
    while (write_block.load() != playing_block) {
        mixing_busy.store(1);
        fill_block();
        mixing_busy.store(0);
        mixed++;
    }
    device_handled_bytes.store(bytes);
    return mixed;
}

bool music_output_caught_up() {
    return !playing_song || device_handled_bytes.load() == platform_wave_position();
}

static void mixing_step(void*) { mix_pending_blocks(); }

void wait_while_mixing() {
    while (mixing_busy.load()) {
    }
}

// ---------------------------------------------------------------------------
// Play and stop

static void release_mix_buffer() {
    output_free(mix_buffer_memory);
    mix_buffer_memory = nullptr;
    mix_buffer = nullptr;
}

// Everything song_play does up to starting the device: reset, the blocks
// before first_block run without mixing, prefill.
static bool prepare_playback(Song* song, int64_t first_block) {
    song_stop(song);
    if (!output_open) return false;
    render_start(song);
    playing_song = song;

    size_t ring_bytes = static_cast<size_t>(ring_length) * BYTES_PER_FRAME;
    if (!ring_samples) ring_samples = static_cast<int16_t*>(output_calloc(ring_bytes));
    mix_buffer_memory = output_calloc(static_cast<size_t>(ring_length) * 8 + MIX_BUFFER_SPARE);
    if (!ring_samples || !mix_buffer_memory) {
        release_mix_buffer();
        playing_song = nullptr;
        return false;
    }
    uintptr_t address = reinterpret_cast<uintptr_t>(mix_buffer_memory);
    address = (address + MIX_BUFFER_ALIGN - 1) & ~static_cast<uintptr_t>(MIX_BUFFER_ALIGN - 1);
    mix_buffer = reinterpret_cast<float*>(address);

    render_skip_blocks(first_block);
    write_block.store(0);
    do {
        fill_block();
    } while (write_block.load() != 0);

    device_last_bytes = 0;
    device_ring_offset = 0;
    device_handled_bytes.store(0);
    if (!platform_wave_write_ring(ring_samples, static_cast<uint32_t>(ring_bytes))) {
        release_mix_buffer();
        playing_song = nullptr;
        return false;
    }
    return true;
}

bool song_play(Song* song) {
    if (!song || !prepare_playback(song, 0)) return false;
    mixing = platform_background_start(mixing_step, nullptr, MIXING_POLL_MS);
    if (!mixing) {
        song_stop(song);
        return false;
    }
    return true;
}

bool song_play_without_thread(Song* song) { return song && prepare_playback(song, 0); }

bool song_play_from_block(Song* song, int64_t first_block) {
    return song && first_block >= 0 && prepare_playback(song, first_block);
}

bool song_stop(Song* song) {
    if (!song) return false;
    // Once stopped, the step never runs again: no old step outlives the stop.
    platform_background_stop(mixing);
    mixing = nullptr;
    wait_while_mixing();
    if (mix_buffer_memory) release_mix_buffer();
    playing_song = nullptr;
    return true;
}

// ---------------------------------------------------------------------------
// The song's length

int64_t song_walk_rows(Song* song, int32_t loops, int64_t limit, RowReport report, void* user) {
    if (!song) return -1;
    song_stop(song);
    if (!render_is_open()) return -1;
    return render_walk_rows(song, loops, limit, report, user);
}

int64_t song_frames_until_loop(Song* song, int64_t limit) { return song_walk_rows(song, 1, limit, nullptr, nullptr); }
