// voice.h - the voice update: a channel's changes of this tick pushed into
// its mixer voice, the way the song's mix law says.
#pragma once

#include "music/channel.h"

// How a song's voices sound, fixed when it starts: the panning law, how far
// the panning envelope moves the panning, and the Amiga clock.
struct MixLaw {
    // Each side's gain the square root of its share of the panning (else
    // linear in it).
    bool root_panning;
    // The envelope moves the panning by its full (value - 32) x room / 32
    // (else with the room rounded down to 32ths first).
    bool full_envelope_room;
    // What a period divides into a frequency without linear frequencies.
    int64_t amiga_clock;
    // Linear periods past the table's lowest octaves wrap round as the
    // tracker's frequency table does (else they only fall ever lower).
    bool wrapping_linear_periods;
    // Each side's gain linear in its share of 256, panning 0 the left side
    // (the Amiga's stereo as openmpt123 plays a MOD); over root_panning.
    bool amiga_panning;
};

// The default profile's law: linear panning, the envelope's room in 32ths,
// and the Amiga clock 14317056; a song not yet started plays it too.
extern const MixLaw DEFAULT_MIX_LAW;

// Reads the song's mix law (the default one while the song has none).
// Every write to a voice goes through here, but for the sample offset the
// default sequencer sets on the voice itself, and the ProTracker profile's
// two: a sample swapped in at the position reached, and an offset past a
// looped sample's end starting at its loop.
void voice_update(ChannelState* channel, Sample* sample, const Song* song);
