// complete.cpp - one tick of a song playing in complete mode, in the order
// the tracker works: on a row's tick 0 the song moves to its row (or plays
// a delayed row again), every channel runs its tick, and the position after
// the row is worked out.
//
// It holds the channels' complete-mode records (complete_channels), and
// relies on complete_position.cpp for where the song goes and on
// complete_effects.cpp for each channel's tick; the complete profile clears
// the mode's state here when a song starts.
#include <cstring>

#include "music/complete.h"
#include "music/cell.h"
#include "music/playback_profile.h"

CompleteChannel complete_channels[MAX_CHANNELS];

void complete_reset(const Song* song) {
    (void)song;
    memset(complete_channels, 0, sizeof(complete_channels));
    position_reset();
}

static void channels_tick(Song* song, bool row_start, bool slides = true) {
    const PatternCell* cells = current_row(song);
    // The global volume belongs to the song: every channel's volume on a
    // tick uses what the row's G and H make of it on that tick, whichever
    // channel holds them (the tracker works out the volumes after all the
    // channels' effects).
    for (int32_t c = 0; c < song->channel_count; c++) {
        global_volume_effect(song, &complete_channels[c], &cells[c], row_start);
    }
    complete_song.global_volume_moved = song->global_volume != complete_song.heard_global_volume;
    complete_song.heard_global_volume = song->global_volume;
    for (int32_t c = 0; c < song->channel_count; c++) complete_channel_tick(song, c, &cells[c], row_start, slides);
}

void complete_tick(Song* song) {
    if (song->tick == 0 && repeat_delayed_row()) {
        // A pattern delay plays the row again without reading its notes (and
        // without its slides on this tick, where the profile says so).
        channels_tick(song, false, !(song->profile && song->profile->quirks.delayed_row_without_slides));
    } else if (song->tick == 0) {
        enter_row(song);
        channels_tick(song, true);
        next_position(song);
    } else {
        channels_tick(song, false);
    }
    song->tick += 1;
    if (song->tick >= song->speed) song->tick = 0;
}
