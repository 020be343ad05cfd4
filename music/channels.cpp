// channels.cpp - what a listener's tools ask of the player beside the mix:
// which channels are heard, the stems (each channel's own sound, mixed in
// the same pass as the whole) and how many voices sound. Where the song's
// rows begin is walked beside the song's length, in output.cpp.
#include "music/internal.h"

void music_mix_channels(uint32_t mask) { mixed_channels = mask; }

bool music_stems_open(int32_t channels) {
    if (!music_output_is_open()) return false;
    return mixer_stems_open(channels, ring_length);
}

void music_stems_close() { mixer_stems_close(); }

bool music_stem_block(int32_t channel, int64_t block, int16_t* out) {
    int32_t blocks = ring_block_count();
    if (blocks < 1 || block < 0 || !out) return false;
    const float* floats = mixer_stem_floats(channel, static_cast<int32_t>(block % blocks) * block_length);
    if (!floats) return false;
    float_to_pcm16(out, floats, block_length);
    return true;
}

int32_t music_voices_sounding() {
    int32_t sounding = 0;
    for (int32_t v = 0; v < MIXED_VOICES; v++) {
        const MixChannel& voice = mix_channels[v];
        if (!(mixed_channels >> (v % MAX_CHANNELS) & 1) || !voice.sample) continue;
        if (voice.left_volume || voice.right_volume || voice.current_left || voice.current_right) sounding++;
    }
    return sounding;
}
