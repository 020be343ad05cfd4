// xm_fuzz.cpp - feeds arbitrary bytes to the XM loader and, when they load,
// plays the start of the song through the same block fill the intro uses,
// in the default mode or in complete mode.
//
// The bytes are loaded from memory, through the same reads and seeks the
// resource stream gives the intro's own song.
#include <cstddef>
#include <cstdint>

#include "music/music.h"
#include "platform/headless/headless.h"

// What the fuzzer needs, in one place: the intro's rate; a ring of 40 ms
// (four blocks of 20 ms) instead of the intro's two seconds, so that an
// input costs a few blocks of mixing, not a hundred; and after the prefill a
// few blocks played and mixed again, as the mixing thread would, going twice
// round the ring. Twelve blocks are twelve ticks at the usual tempo, two rows
// at the usual speed: an input reaches further into its song by setting a
// faster speed or tempo.
//
// A song's header may ask for a tempo far beyond what an effect can set (the
// default mode plays up to 32767, three frames a tick; complete mode up to
// 1000): twelve blocks would then run hundreds or thousands of ticks, and
// such inputs, which the fuzzer finds reach the most rows, soon filled its
// corpus and took nearly all its time. So an input runs at most TICK_BUDGET
// ticks, a little more than the 25 that the fastest tempo an effect can set
// (255) fits in twelve blocks; after that the voices play on over the rest
// of the blocks as they were left.
static const int32_t RATE = 44100;
static const int32_t RING_MS = 40;
static const int32_t REFILLED_BLOCKS = 8;
static const int32_t TICK_BUDGET = 32;

static int32_t ticks_left = 0;
static TickCallback song_own_tick = nullptr;

static void budgeted_tick(Song* song) {
    if (ticks_left <= 0) return;
    ticks_left--;
    song_own_tick(song);
}

static bool set_up() {
    headless_reset(0);
    use_resource_stream();
    return music_output_open(RATE, RING_MS);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = set_up();
    if (!ready) return 0;
    Song* song = song_load_from_memory(data, size);
    if (!song) return 0;
    // The lowest bit of the last byte picks the mode: the inputs spread over
    // both, and the fuzzer flips the bit as it mutates.
    if (size > 0 && (data[size - 1] & 1)) song_set_mode(song, PLAY_COMPLETE);
    song_own_tick = song->tick_callback;
    song->tick_callback = budgeted_tick;
    ticks_left = TICK_BUDGET;
    if (song_play_without_thread(song)) {
        const uint32_t block_bytes = uint32_t(music_block_length()) * 4;
        for (int32_t i = 0; i < REFILLED_BLOCKS; i++) {
            headless_wave_advance(block_bytes);
            mix_pending_blocks();
        }
    }
    song_free(song);
    return 0;
}
