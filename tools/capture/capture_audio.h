// capture_audio.h - keeps what the headless wave device plays during a capture.
#pragma once

#include <cstdint>
#include <vector>

void capture_audio_start();
// Plays bytes of sound and waits until the music has mixed what comes next,
// so that what is kept does not depend on how fast the machine is.
void capture_audio_advance(uint32_t bytes);
// The interleaved stereo samples played since the start.
std::vector<int16_t> capture_audio_finish();
