// channels.cpp - what a listener's tools ask of the player beside the mix:
// which channels are heard, the stems (each channel's own sound, mixed in
// the same pass as the whole) and how many voices sound. The stems are
// laid out like the ring when the device is open, and hold one block when
// the render runs without it.
#include "music/mixer.h"
#include "music/output.h"
#include "music/pcm.h"
#include "music/render.h"

void music_mix_channels(const ChannelSet& mixed) { mixed_channels = mixed; }

bool music_stems_open(int32_t channels) {
    if (!render_is_open()) return false;
    return mixer_stems_open(channels, music_output_is_open() ? ring_length : block_length);
}

void music_stems_close() { mixer_stems_close(); }

bool music_stem_block(int32_t channel, int64_t block, int16_t* out) {
    int32_t blocks = music_output_is_open() ? ring_block_count() : 1;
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
        if (!channel_set_has(mixed_channels, v % MAX_CHANNELS) || !voice.sample) continue;
        if (voice.left_volume || voice.right_volume || voice.current_left || voice.current_right) sounding++;
    }
    return sounding;
}
