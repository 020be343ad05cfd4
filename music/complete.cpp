// complete.cpp - one tick of a song playing in complete mode, in the order
// the tracker works: on a row's tick 0 the song moves to its row (or plays
// a delayed row again), every channel runs its tick, and the position after
// the row is worked out.
//
// It relies on complete_position.cpp for where the song goes and on
// complete_effects.cpp for each channel's tick; song_rewind clears the
// mode's state here when a song starts, and takes its speed and tempo from
// here.
#include <cstring>

#include "music/internal.h"

void complete_reset(const Song* song) {
    (void)song;
    memset(complete_channels, 0, sizeof(complete_channels));
    position_reset();
}

// The tracker starts a song whose header asks for speed 0 at speed 6 and
// for tempo 0 at 125, and keeps any other tempo of the header within 32 to
// 1000. The header's 16 bits are kept as read, so a tempo above 32767 reads
// as negative here.
static const int32_t START_SPEED = 6;
static const int32_t START_TEMPO = 125;
static const int32_t HIGHEST_HEADER_TEMPO = 1000;

void complete_start_timing(Song* song) {
    if (song->default_speed == 0) song->speed = START_SPEED;
    int32_t bpm = song->default_bpm;
    if (bpm == 0) bpm = START_TEMPO;
    else if (bpm < 0 || bpm > HIGHEST_HEADER_TEMPO) bpm = HIGHEST_HEADER_TEMPO;
    else if (bpm < LOWEST_TEMPO) bpm = LOWEST_TEMPO;
    song_set_bpm(song, bpm);
}

static void channels_tick(Song* song, bool row_start) {
    const PatternCell* cells = current_row(song);
    // The global volume belongs to the song: every channel's volume on a
    // tick uses what the row's G and H make of it on that tick, whichever
    // channel holds them (the tracker works out the volumes after all the
    // channels' effects).
    for (int32_t c = 0; c < song->channel_count; c++) {
        global_volume_effect(song, &complete_channels[c], &cells[c], row_start);
    }
    for (int32_t c = 0; c < song->channel_count; c++) complete_channel_tick(song, c, &cells[c], row_start);
}

void complete_tick(Song* song) {
    if (song->tick == 0 && repeat_delayed_row()) {
        // A pattern delay plays the row again without reading its notes.
        channels_tick(song, false);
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
