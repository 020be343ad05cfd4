// play.h - xmrender --play: a loaded song through the system's sound device,
// with a status line and keys when there is a terminal.
#pragma once

#include <cstdint>

#include "music/music.h"

// Plays the song (the output open on the system's device at rate Hz) from
// its start until it has looped loops times, or for limit frames. Returns
// the exit status.
int play_song(Song* song, int32_t rate, int32_t loops, int64_t limit);
