// Tests for what a MOD song plays otherwise than an XM song in complete
// mode: a table of small MOD songs, one per ProTracker rule, each asserting
// one channel value tick by tick; the channels' sides and the mix law.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/mixer.h"
#include "tests/music/music_fixture.h"
#include "tools/common/mod_writer.h"

namespace {

enum Field { PERIOD, PERIOD_OFFSET, VOLUME, PANNING, VOICE_POSITION, VOICE_SAMPLE, SPEED, TICK_FRAMES };

int32_t field_of(const Song* song, const ChannelState& channel, Field field) {
    switch (field) {
    case PERIOD: return channel.period;
    case PERIOD_OFFSET: return channel.period_offset;
    case VOLUME: return channel.volume;
    case PANNING: return channel.panning;
    // -1 for a voice that plays nothing.
    case VOICE_POSITION: return channel.mix_channel->sample ? channel.mix_channel->position : -1;
    // The instrument whose sample the voice plays (1-based), 0 for none.
    case VOICE_SAMPLE:
        for (int32_t i = 0; i < song->instrument_count; i++) {
            if (channel.mix_channel->sample == song->instruments[i].samples[0]) return i + 1;
        }
        return 0;
    case SPEED: return song->speed;
    case TICK_FRAMES: return song->samples_per_tick;
    }
    return 0;
}

// Sample 1: 512 frames looped from 256 to the end, volume 48. Sample 2: 64
// frames looped, volume 20. Sample 3: 512 frames, no loop.
ModSong fixture_song() {
    ModSong mod;
    mod.patterns.resize(1);
    mod.patterns[0].cells.resize(64 * 4);
    std::vector<int8_t> frames(512, 10);
    ModSample looped = mod_sample(frames, false, 48);
    looped.loop_start = 128;
    looped.loop_length = 128;
    mod.samples.push_back(looped);
    mod.samples.push_back(mod_sample(std::vector<int8_t>(64, 20), true, 20));
    mod.samples.push_back(mod_sample(frames, false, 64));
    return mod;
}

ModCell note(const char* name, uint8_t sample, uint8_t effect = 0, uint8_t param = 0) {
    return ModCell{mod_period(name), sample, effect, param};
}

ModCell effect(uint8_t effect, uint8_t param) { return ModCell{0, 0, effect, param}; }

struct TickCase {
    const char* name;
    std::vector<ModCell> rows; // channel 0, speed 6
    Field field;
    std::vector<int32_t> expected;
    std::vector<ModCell> beside = {}; // channel 1, by row
    bool saved_elsewhere = false;      // sample 3's loop written as 0 words, not 1
};

TEST(ProTracker, ChannelStateTickByTick) {
    const std::vector<TickCase> cases = {
        // ProTracker's periods, four times over: C-2 428, D-3 190, B-3 113.
        {"the table's periods", {note("C-2", 1), note("D-3", 1), note("B-3", 1)}, PERIOD,
         {1712, 1712, 1712, 1712, 1712, 1712, 760, 760, 760, 760, 760, 760, 452}},
        // 0xy counts the ticks up from 0: x, y, the note, x, y.
        {"arpeggio", {note("C-2", 1, 0x0, 0x47)}, PERIOD_OFFSET, {0, 339 * 4 - 1712, 285 * 4 - 1712, 0,
                                                                   339 * 4 - 1712, 285 * 4 - 1712}},
        // E8x pans in sixteen steps; the sample's number does not move it.
        {"E8x", {note("C-2", 1, 0xE, 0x8F), note("C-2", 1), effect(0xE, 0x80), effect(0xE, 0x88)}, PANNING,
         {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 136}},
        // E5x: a signed nibble of eighths of a semitone (7 up, F one down).
        {"E5x", {note("C-2", 1, 0xE, 0x57), note("C-2", 1, 0xE, 0x5F)}, PERIOD,
         {407 * 4, 407 * 4, 407 * 4, 407 * 4, 407 * 4, 407 * 4, 431 * 4}},
        // The vibrato moves the pitch from the row's second tick on: each
        // row's first plays the note (0 on tick 6, where the wave is at -84).
        {"vibrato from the second tick", {note("C-2", 1, 0x4, 0x8F), effect(0x4, 0x00)}, PERIOD_OFFSET,
         {0, 0, 84, 119, 84, 0, 0, -84}},
        // A tone portamento's note on a channel playing nothing yet starts
        // as a plain note; after it, the next one slides.
        {"tone portamento on an idle channel", {note("C-2", 1, 0x3, 0x10), note("D-2", 1, 0x3, 0x10)}, PERIOD,
         {1712, 1712, 1712, 1712, 1712, 1712, 1712, 1648, 1584, 1524, 1524}},
        // A new tempo starts with the next tick: 125 is 882 frames a tick
        // at 44100 Hz, 180 is 612.
        {"tempo from the next tick", {note("C-2", 1, 0xF, 0xB4)}, TICK_FRAMES, {882, 612, 612}},
        // In a file another tracker saved the tempo starts at once, beside
        // a speed in another channel too (90 is 1225 frames a tick).
        {"tempo at once, saved elsewhere", {note("C-2", 1, 0xF, 0xB4)}, TICK_FRAMES, {612, 612, 612}, {}, true},
        {"tempo at once beside a speed", {note("C-2", 1, 0xF, 0x03)}, TICK_FRAMES, {1225, 1225, 1225},
         {effect(0xF, 0x5A)}, true},
        // F00 changes nothing.
        {"F00", {note("C-2", 1, 0xF, 0x03), effect(0xF, 0x00)}, SPEED, {3, 3, 3, 3, 3, 3}},
        // 9xx past a looped sample's end starts at the loop; past a
        // one-shot's end the note is silent.
        {"offset past a loop's end", {note("C-2", 1, 0x9, 0x04)}, VOICE_POSITION, {256}},
        {"offset inside", {note("C-2", 1, 0x9, 0x01)}, VOICE_POSITION, {256}},
        {"offset past a one-shot's end", {note("C-2", 3, 0x9, 0x04)}, VOICE_POSITION, {-1}},
        // A sample number alone: the sample named takes the volume at once,
        // its data only when the playing loop comes round (no frames mixed
        // here, so the voice stays on sample 1).
        {"sample swapped", {note("C-2", 1), ModCell{0, 2, 0, 0}}, VOICE_SAMPLE, {1, 1, 1, 1, 1, 1, 1}},
        {"sample swapped, volume", {note("C-2", 1), ModCell{0, 2, 0, 0}}, VOLUME, {48, 48, 48, 48, 48, 48, 20}},
        // No memory for the slides: A00, 600, 100, E10 and EA0 move nothing.
        {"no volume slide memory", {note("C-2", 1, 0xA, 0x02), effect(0xA, 0x00), effect(0x6, 0x00)}, VOLUME,
         {48, 46, 44, 42, 40, 38, 38, 38, 38, 38, 38, 38, 38, 38}},
        {"no portamento memory", {note("C-2", 1, 0x1, 0x02), effect(0x1, 0x00), effect(0xE, 0x10)}, PERIOD,
         {1712, 1704, 1696, 1688, 1680, 1672, 1672, 1672, 1672, 1672, 1672, 1672, 1672}},
        {"no fine volume memory", {note("C-2", 1, 0xE, 0xA4), effect(0xE, 0xA0), effect(0xE, 0xB0)}, VOLUME,
         {52, 52, 52, 52, 52, 52, 52, 52, 52, 52, 52, 52, 52}},
        // EEx: the repeated row's tick 0 slides nothing.
        {"pattern delay", {note("C-2", 1), effect(0xA, 0x01)}, VOLUME,
         {48, 48, 48, 48, 48, 48, 48, 47, 46, 45, 44, 43, 43, 42, 41, 40, 39, 38},
         {ModCell(), effect(0xE, 0xE1)}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModSong mod = fixture_song();
        for (size_t r = 0; r < c.rows.size(); r++) mod.patterns[0].cells[r * 4] = c.rows[r];
        for (size_t r = 0; r < c.beside.size(); r++) mod.patterns[0].cells[r * 4 + 1] = c.beside[r];
        if (c.saved_elsewhere) mod.samples[2].loop_length = 0;
        Song* song = load_bytes(mod_bytes(mod));
        ASSERT_NE(song, nullptr) << song_load_error();
        mix_rate = 44100;
        song_rewind(song);
        std::vector<int32_t> seen;
        for (size_t t = 0; t < c.expected.size(); t++) {
            song_tick(song);
            seen.push_back(field_of(song, channel_states[0], c.field));
        }
        EXPECT_EQ(seen, c.expected);
        song_free(song);
    }
}

// The periods in quarters a note and finetune play: finetune 0 is the
// table; another finetune's lowest octave is its own, halved and quartered
// above (fractions kept), never above B-3's 113; notes past the table shift
// the nearest octave's whole periods.
TEST(ProTracker, FinetunedPeriods) {
    struct PeriodCase {
        int32_t note; // the song model's: C-1 is 36
        int32_t finetune; // in 16ths of the sample's steps, -8 to 7 times 16
        int32_t quarters;
    };
    const PeriodCase cases[] = {
        {48, 0, 428 * 4},      // C-2
        {71, 0, 113 * 4},      // B-3
        {36, 16, 850 * 4},     // C-1, finetune 1
        {50, 16, 757 * 2},     // D-2: 378.5
        {61, 16, 802},         // C#3: 200.5
        {71, 16, 113 * 4},     // B-3: 112.5 held at 113
        {36, -128, 907 * 4},   // C-1, finetune -8
        {71, -128, 480},       // B-3: 120
        {54, -16, 610 * 2},    // F#2, finetune -1: 305
        {70, 112, 457},        // A#3, finetune 7: 114.25
        {72, 0, 107 * 4},      // C-4: C-3's 214 halved
        {72, 16, 106 * 4},     // C-4, finetune 1: 212.5's whole 212 halved
        {35, 0, 906 * 4},      // B-0: B-1's 453 doubled
    };
    for (const PeriodCase& c : cases) {
        EXPECT_EQ(protracker_period(c.note, c.finetune), c.quarters) << c.note << " " << c.finetune;
    }
}

// A swapped sample waits for the playing loop's end: C-2 plays sample 1
// (looped from 256 to its end, 512) at 14187580 / 1712 = 8287 Hz, 0.18791
// frames a frame at 44100, so frame 512 is reached after 2725 frames (511.87
// after 2724). There the voice goes on in the new sample from its loop start
// (sample 2, looped from 0) with what it moved past the end (0.07: frame 0),
// or stops
// where the new sample has no loop (sample 3).
TEST(ProTracker, SwappedSampleWaitsForTheLoopsEnd) {
    struct SwapCase {
        uint8_t swapped;
        int32_t sample_after; // 1-based, 0 for none
        int32_t position_after;
    };
    const SwapCase cases[] = {{2, 2, 0}, {3, 0, -1}, {1, 1, 256}};
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.swapped);
        ModSong mod = fixture_song();
        mod.patterns[0].cells[0] = note("C-2", 1);
        mod.patterns[0].cells[4] = ModCell{0, c.swapped, 0, 0};
        Song* song = load_bytes(mod_bytes(mod));
        ASSERT_NE(song, nullptr) << song_load_error();
        mix_rate = 44100;
        song_rewind(song);
        for (int32_t t = 0; t < 7; t++) song_tick(song);
        EXPECT_EQ(field_of(song, channel_states[0], VOICE_SAMPLE), 1);
        advance_voices(2724);
        EXPECT_EQ(field_of(song, channel_states[0], VOICE_SAMPLE), 1);
        EXPECT_EQ(field_of(song, channel_states[0], VOICE_POSITION), 511);
        advance_voices(1);
        EXPECT_EQ(field_of(song, channel_states[0], VOICE_SAMPLE), c.sample_after);
        EXPECT_EQ(field_of(song, channel_states[0], VOICE_POSITION), c.position_after);
        song_free(song);
    }
}

// EFx inverts the playing sample's loop frame by frame (the frame after the
// last, round the loop), at EFF one a tick, from the loop's start again
// after a sample number; the samples are as loaded when the song starts
// again.
TEST(ProTracker, InvertLoop) {
    ModSong mod = fixture_song();
    mod.patterns[0].cells[0] = note("C-2", 1, 0xE, 0xFF);
    mod.patterns[0].cells[2 * 4] = ModCell{0, 0, 0xE, 0xF0};
    mod.patterns[0].cells[3 * 4] = note("C-2", 1, 0xE, 0xFF);
    Song* song = load_bytes(mod_bytes(mod));
    ASSERT_NE(song, nullptr) << song_load_error();
    mix_rate = 44100;
    song_rewind(song);
    const int16_t* data = song->instruments[0].samples[0]->data;
    const int16_t loaded = 10 * 256, inverted = -256 - 10 * 256;
    auto inverted_frames = [&]() {
        std::vector<int32_t> frames;
        for (int32_t k = 0; k <= 512; k++) {
            if (data[k] == inverted) frames.push_back(k);
        }
        return frames;
    };
    for (int32_t t = 0; t < 6; t++) song_tick(song);
    // Tick 0 and the five after it: frames 257 to 262.
    EXPECT_EQ(inverted_frames(), (std::vector<int32_t>{257, 258, 259, 260, 261, 262}));
    // Row 1: its ticks after the first; EF0 on row 2 stops it.
    for (int32_t t = 0; t < 12; t++) song_tick(song);
    EXPECT_EQ(inverted_frames().size(), 11u);
    song_tick(song); // row 3: the sample number starts again at the loop's start
    EXPECT_EQ(data[257], loaded);
    EXPECT_EQ(inverted_frames().size(), 10u);
    EXPECT_EQ(data[256], loaded);
    song_rewind(song);
    EXPECT_TRUE(inverted_frames().empty());
    song_free(song);
}

TEST(ProTracker, ChannelsSitLeftRightRightLeftAtTheAmigasClock) {
    ModSong mod = fixture_song();
    mod.tag = "8CHN";
    mod.channels = 8;
    mod.patterns[0].cells.assign(64 * 8, ModCell());
    for (int32_t c = 0; c < 8; c++) mod.patterns[0].cells[static_cast<size_t>(c)] = note("C-2", 2);
    Song* song = load_bytes(mod_bytes(mod));
    ASSERT_NE(song, nullptr) << song_load_error();
    mix_rate = 44100;
    song_rewind(song);
    EXPECT_EQ(song->profile, &PROTRACKER_PROFILE);
    EXPECT_EQ(song->mix_law, PROTRACKER_PROFILE.mix_law);
    song_tick(song);
    const int32_t sides[8] = {64, 192, 192, 64, 64, 192, 192, 64};
    for (int32_t c = 0; c < 8; c++) {
        const MixChannel* voice = channel_states[c].mix_channel;
        EXPECT_EQ(channel_states[c].panning, sides[c]) << c;
        // Linear in the share of 256, 0 the left side.
        EXPECT_EQ(voice->left_volume, voice->volume * (256 - sides[c]) / 256) << c;
        EXPECT_EQ(voice->right_volume, voice->volume * sides[c] / 256) << c;
        // C-2 plays at 3546895 / 428 Hz.
        int64_t frequency = static_cast<int64_t>(voice->increment) * 44100 +
                            ((static_cast<int64_t>(voice->increment_frac) * 44100) >> 32);
        EXPECT_NEAR(frequency, 3546895 / 428, 1) << c;
    }
    song_free(song);
}

} // namespace
