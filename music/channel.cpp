// channel.cpp - the playing state of each track between ticks.
//
// The sequencer writes it from the pattern cells, the envelope step advances
// its panning-envelope fields and the voice update turns it into the settings
// of the channel's mixer voice. The table is the program's; a song uses its
// first channel_count records.
#include <cstring>

#include "music/channel.h"
#include "music/mixer.h"

ChannelState channel_states[MAX_CHANNELS];

void channel_states_reset(const Song* song) {
    int32_t count = song->channel_count;
    if (count > MAX_CHANNELS) count = MAX_CHANNELS;
    if (count < 0) count = 0;
    for (int32_t i = 0; i < count; i++) {
        memset(&channel_states[i], 0, sizeof(ChannelState));
        channel_states[i].mix_channel = &mix_channels[i];
    }
    // Only the song's channels drive voices: the mix walks theirs alone.
    voice_channels = count;
}
