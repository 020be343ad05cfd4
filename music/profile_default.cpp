// profile_default.cpp - the default profile: the intro's own player, the
// fixed subset of the format its song needs (the default column of the
// command table), the linear panning law, and the header's speed and tempo
// as they stand.
#include "music/profile_default.h"
#include "music/cell.h"
#include "music/sequencer.h"
#include "music/voice.h"
#include "music/xm_commands.h"

static void default_start(Song* song) { song_set_bpm(song, song->default_bpm); }

const PlaybackProfile DEFAULT_PROFILE = {
    "default",
    PLAY_DEFAULT,
    &DEFAULT_MIX_LAW,
    default_start,
    default_tick,
    XM_EFFECTS,
    XM_VOLUME_COMMANDS,
    COLUMN_DEFAULT,
    false, // the volume envelope is loaded and kept, not played
    false, // nor the auto-vibrato
    {},    // no quirks: its tick is not complete mode's
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
