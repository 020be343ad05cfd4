// capture_audio.cpp - keeps what the headless wave device plays during a capture.
//
// The ring holds two seconds of sound ahead of the device; the mixing thread
// refills each block after the device has played it. Waiting after every
// advance until the thread has caught up keeps every block mixed before its
// next turn, so what is kept is the same on a fast or a slow machine.
#include "tools/capture/capture_audio.h"

#include "music/music.h"
#include "platform/headless/headless.h"

// Long enough for any machine to mix a frame's worth of blocks; a stopped
// player never holds a capture up beyond it.
static const int CATCH_UP_LIMIT_MS = 5000;

void capture_audio_start() { headless_wave_keep_played(true); }

void capture_audio_advance(uint32_t bytes) {
    headless_wave_advance(bytes);
    for (int waited = 0; waited < CATCH_UP_LIMIT_MS && !music_output_caught_up(); waited++) platform_sleep_ms(1);
}

std::vector<int16_t> capture_audio_finish() {
    std::vector<int16_t> played = headless_wave_played();
    headless_wave_keep_played(false);
    return played;
}
