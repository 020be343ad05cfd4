// profile_complete.cpp - complete mode: the whole format (the complete
// column of the command table), the volume envelope and the auto-vibrato,
// played as the tracker that defined the format plays them: its envelope
// formula, its Amiga clock and frequency table, and its start from a
// header's speed and tempo; each song's panning law and master level those
// of the tracker that saved it (profile_trackers.cpp).
#include "music/profile_complete.h"
#include "music/cell.h"
#include "music/complete.h"
#include "music/profile_trackers.h"
#include "music/voice.h"
#include "music/xm_commands.h"


// The tracker starts a song whose header asks for speed 0 at speed 6 and
// for tempo 0 at 125, and keeps any other tempo of the header within 32 to
// 1000. The header's 16 bits are kept as read, so a tempo above 32767 reads
// as negative here.
static const int32_t START_SPEED = 6;
static const int32_t START_TEMPO = 125;
static const int32_t HIGHEST_HEADER_TEMPO = 1000;

static void complete_start(Song* song) {
    // The mix law of the tracker that saved the song (its panning law and
    // master level; the profile's own is FastTracker 2's), or of the kind of
    // tracker asked for in its place, as that kind plays today.
    song->mix_law = song_tracker_mix_law(song);
    complete_reset(song);
    if (song->default_speed == 0) song->speed = START_SPEED;
    int32_t bpm = song->default_bpm;
    if (bpm == 0) bpm = START_TEMPO;
    else if (bpm < 0 || bpm > HIGHEST_HEADER_TEMPO) bpm = HIGHEST_HEADER_TEMPO;
    else if (bpm < LOWEST_TEMPO) bpm = LOWEST_TEMPO;
    song_set_bpm(song, bpm);
}

// As the format's tracker plays the effects.
const PlaybackProfile COMPLETE_PROFILE = xm_tracker_profile("complete", &FT2_MIX_LAW, complete_start, {}, nullptr);
