// sequencer.h - the default profile's rows and ticks: the song turned into
// per-channel playing state, one tick at a time.
#pragma once

#include "music/channel.h"

// One tick of a song playing in the default mode.
void default_tick(Song* song);
void process_row(Song* song);
void process_tick(Song* song);
void apply_volume_column(ChannelState* channel, uint8_t volume);
