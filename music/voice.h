// voice.h - the voice update: a channel's changes of this tick pushed into
// its mixer voice, the way the song's mix law says.
#pragma once

#include "music/channel.h"

// How the volume splits between the sides: the default profile's own split
// (volume x p / 255 on the left, x (255 - p) / 255 on the right), each
// side's gain the square root of its share of the panning, or each side's
// gain its share itself ((256 - p) / 256 on the left, p / 256 on the right),
// or twice its share and at most 1 (the soft panning: both sides full in
// the middle).
enum { PANNING_PLAIN = 0, PANNING_ROOT = 1, PANNING_LINEAR = 2, PANNING_SOFT = 3 };

// The amplification a law sets by the song's channel count has one entry
// per count up to this; songs of more channels take the last one.
enum { AMPLIFIED_CHANNEL_COUNTS = 33 };

// How a song's voices sound, fixed when it starts: the panning law, how far
// the panning envelope moves the panning, the Amiga clock and the
// amplification.
struct MixLaw {
    int32_t panning; // PANNING_PLAIN, PANNING_ROOT, PANNING_LINEAR or PANNING_SOFT
    // The envelope moves the panning by its full (value - 32) x room / 32
    // (else with the room rounded down to 32ths first).
    bool full_envelope_room;
    // What a period divides into a frequency without linear frequencies.
    int64_t amiga_clock;
    // Linear periods past the table's lowest octaves wrap round as the
    // tracker's frequency table does (else they only fall ever lower).
    bool wrapping_linear_periods;
    // The master level: the level a voice at full volume, full global
    // volume and panned fully to one side plays that side at, as a share of
    // the sample's own in 16.16 (32768: half the sample's level). The 16-bit
    // output clips what the mix takes past full scale: this is all the
    // headroom there is.
    int32_t amplification;
    // Where the tracker sets its master level by the song's channel count:
    // the share for each count (AMPLIFIED_CHANNEL_COUNTS entries), in place
    // of amplification. Null where the count does not matter.
    const int32_t* amplification_by_channels;
    // Each side's share of the voice's volume rounded to the nearest step of
    // the mixer's (else rounded down).
    bool rounded_sides;
    // How a law times the voices' volume ramps, or 0 and 0 where every
    // change moves over the mixer's ramp_length (the default profile's). A
    // sounding voice slid to another sounding level (a volume or panning
    // slide, the tremolo, the envelopes, the fadeout) moves over the whole
    // tick, one straight line from tick to tick; a note's start, a volume or
    // panning set outright, a move of the global volume and a move from or
    // to silence take a short ramp of fast_rise_microseconds where either
    // side rises, else of fast_fall_microseconds.
    int32_t fast_rise_microseconds;
    int32_t fast_fall_microseconds;
};

// The amplification a law plays a song of so many channels at.
int32_t mix_law_amplification(const MixLaw& law, int32_t channels);

// The default profile's law: its plain panning, the envelope's room in
// 32ths, the Amiga clock 14317056 and half the sample's level; a song not
// yet started plays it too.
extern const MixLaw DEFAULT_MIX_LAW;

// Reads the song's mix law (the default one while the song has none).
// Every write to a voice goes through here, but for the sample offset the
// default sequencer sets on the voice itself, and the ProTracker profile's
// two: a swapped sample left waiting for the playing loop's end, and an
// offset past a looped sample's end starting at its loop.
void voice_update(ChannelState* channel, Sample* sample, const Song* song);
