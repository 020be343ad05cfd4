// channels.cpp - what a listener's tools ask of the player beside the mix:
// which channels are heard, the stems (each channel's own sound, mixed in
// the same pass as the whole), how many voices sound, and where the song's
// rows begin.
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

int64_t song_walk_rows(Song* song, int32_t loops, int64_t limit, RowReport report, void* user) {
    if (!song) return -1;
    song_stop(song);
    if (!music_output_is_open()) return -1;
    song_rewind(song);
    // The ticks fall where the block fill puts them, each as long as
    // samples_per_tick right after it ran; the order and row the sequencer
    // moves to depend on the pattern data alone.
    int64_t frames = 0;
    int32_t order = -1, row = -1;
    while (frames < limit) {
        int32_t restarts = song->restart_count;
        song_tick(song);
        bool looped = song->restart_count > restarts;
        if (looped && song->restart_count >= loops) break;
        if (report && (song->order != order || song->row != row || looped)) report(frames, song, user);
        order = song->order;
        row = song->row;
        frames += song->samples_per_tick;
    }
    song_rewind(song);
    return frames < limit ? frames : limit;
}
