// capture_audio.cpp - keeps what the headless wave device plays during a capture.
#include "tools/capture_audio.h"

#include "platform/headless/headless.h"

void capture_audio_start() { headless_wave_keep_played(true); }

void capture_audio_advance(uint32_t bytes) { headless_wave_advance(bytes); }

std::vector<int16_t> capture_audio_finish() {
    std::vector<int16_t> played = headless_wave_played();
    headless_wave_keep_played(false);
    return played;
}
