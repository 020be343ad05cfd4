// Tests for the row and tick sequencer: ticks and rows, speed and tempo, the
// volume column, arpeggio, sample offset, key-off, portamento, odd notes and
// instruments, Amiga periods, the order advance and the restart, and the
// tick length the tempo gives.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/music/music_fixture.h"

namespace {

const uint8_t C4 = 49; // note 48 0-based: period 4608, 8363 Hz

// A test edits xm through cell() or directly, calls start() to load it, then steps playback with
// ticks() and reads the channel and voice state. Edits belong before start(), since that is where
// xm goes to the loader.
struct SequencerFixture : ::testing::Test {
    XmSong xm;
    Song* song = nullptr;

    // Rebuilds xm from scratch, so tests that loop call it again for each case. It leaves song
    // alone: such loops must free the last song themselves before start() overwrites the pointer.
    void SetUp() override {
        xm = empty_song(2);
        XmSample sample;
        // XM stores samples as differences, so 20 followed by zeros is a constant level of 20.
        sample.stored.assign(4000, 0);
        sample.stored[0] = 20;
        sample.type = 1;
        sample.loop_start = 0;
        sample.loop_length = 4000;
        // Neither full volume (64) nor centre panning (128), so a result of 48 or 100 shows that
        // the sample's own settings were used.
        sample.volume = 48;
        sample.panning = 100;
        XmInstrument instrument;
        instrument.samples.push_back(sample);
        instrument.fadeout = 1000;
        xm.instruments.push_back(instrument);
    }
    void TearDown() override { song_free(song); }

    // Loads the song and resets its playback as song_play does, without output.
    void start() {
        song = load_xm(xm);
        ASSERT_NE(song, nullptr) << song_load_error();
        // Has to come before song_set_bpm, which derives the tick length from the rate.
        mix_rate = 44100;
        mixer_reset_voices();
        song->speed = song->default_speed;
        song->global_volume = song->initial_global_volume;
        // -1 because 0 is itself a valid row and order.
        song->next_row = song->next_order = -1;
        song->row = song->order = song->tick = 0;
        song_set_bpm(song, song->default_bpm);
        channel_states_reset(song);
    }
    void ticks(int32_t count) {
        for (int32_t i = 0; i < count; i++) song_tick(song);
    }
    // Takes the row first so that most calls need one argument; cell_at wants the pattern first.
    XmCell& cell(int32_t row, int32_t channel = 0, int32_t pattern = 0) { return cell_at(xm, pattern, row, channel); }
    ChannelState& channel(int32_t c = 0) { return channel_states[c]; }
};

TEST_F(SequencerFixture, RowsLastSpeedTicks) {
    cell(0) = {C4, 1, 0, 0, 0};
    // An octave up is 12 semitones of 64 period units, hence the 768 subtracted below.
    cell(1) = {C4 + 12, 0, 0, 0, 0};
    start();
    ticks(1);
    EXPECT_EQ(song->row, 0);
    EXPECT_EQ(channel().period, 4608);
    // The step is 8363 / 44100, about 0.19 frames per output sample, so it lies wholly in the
    // 32-bit fraction.
    EXPECT_EQ(channel().mix_channel->increment_frac, static_cast<uint32_t>((8363ull << 32) / 44100));
    ticks(5);
    // After six ticks the tick counter has wrapped to 0, but the row moves on with the next tick,
    // the one that plays it.
    EXPECT_EQ(song->row, 0);
    EXPECT_EQ(song->tick, 0);
    EXPECT_EQ(channel().period, 4608);
    ticks(1);
    EXPECT_EQ(song->row, 1);
    EXPECT_EQ(channel().period, 4608 - 768);
}

TEST_F(SequencerFixture, SpeedAndTempoCommands) {
    cell(0) = {0, 0, 0, 15, 0x00}; // speed 0: every tick starts a row
    // 0x1F and 0x20 sit on either side of the split: up to 31 the parameter sets the speed, from
    // 32 the tempo.
    cell(3) = {0, 0, 0, 15, 0x1F};
    cell(4) = {0, 0, 0, 15, 0x20};
    start();
    ticks(3);
    EXPECT_EQ(song->row, 2);
    EXPECT_EQ(song->speed, 0);
    ticks(1);
    EXPECT_EQ(song->speed, 31);
    EXPECT_EQ(song->tick, 1);
    // 30 ticks finish row 3 at its new speed of 31, and the last one plays row 4.
    ticks(31);
    EXPECT_EQ(song->row, 4);
    EXPECT_EQ(song->bpm, 32);
    EXPECT_EQ(song->samples_per_tick, 3445); // 44100 * 2.5 / 32
}

TEST_F(SequencerFixture, VolumeColumn) {
    // Slides act on all six ticks, the first included: 0x65 takes 6 * 5 = 30 and 0xD3 moves 6 * 3
    // = 18 left. The fine slides 0x85 and 0x95 act once. 0x75 would reach 78 and stops at 64; 0x51
    // and 0xA5 change neither value.
    struct Case {
        uint8_t volume;
        int32_t after_row;    // channel volume after the whole row at speed 6
        int32_t panning;
    } cases[] = {
        {0x65, 48 - 30, 100}, {0x85, 48 - 5, 100}, {0x75, 64, 100}, {0x95, 48 + 5, 100}, {0x50, 64, 100},
        {0x51, 48, 100},      {0x10, 0, 100},      {0xC8, 48, 128}, {0xD3, 48, 100 - 18}, {0xE2, 48, 112},
        {0xA5, 48, 100},
    };
    for (const Case& c : cases) {
        SetUp();
        cell(0) = {C4, 1, c.volume, 0, 0};
        start();
        ticks(6);
        EXPECT_EQ(channel().volume, c.after_row) << std::hex << int(c.volume);
        EXPECT_EQ(channel().panning, c.panning) << std::hex << int(c.volume);
        // Freed and cleared here so that TearDown does not free the last case's song a second
        // time.
        song_free(song);
        song = nullptr;
    }
}

TEST_F(SequencerFixture, SetVolumeGoesAbove64) {
    cell(0) = {C4, 1, 0, 12, 0x50};
    start();
    ticks(1);
    EXPECT_EQ(channel().volume, 80);
    // The voice gets one less than twice the channel volume: 80 gives 159 here, and 48 gives 95 in
    // the key-off test.
    EXPECT_EQ(channel().mix_channel->volume, 159);
}

TEST_F(SequencerFixture, ArpeggioCyclesThroughTheChord) {
    // Flag 1 selects linear periods and 0 Amiga periods; the chord has to sound the same in both.
    for (uint16_t flags : {1, 0}) {
        SetUp();
        cell(0) = {C4, 1, 0, 0, 0x47};
        xm.flags = flags;
        start();
        int32_t base = channel().period;
        std::vector<double> ratios;
        for (int32_t t = 0; t < 6; t++) {
            ticks(1);
            if (t == 0) base = channel().period;
            const MixChannel* voice = channel().mix_channel;
            // Joins the whole and fractional parts of the 32.32 fixed-point step. The arpeggio is
            // measured on the voice, where the pitch is heard.
            double step = voice->increment + voice->increment_frac / 4294967296.0;
            ratios.push_back(step);
        }
        double semitones[] = {0, 4, 7, 0, 4, 7};
        for (int32_t t = 0; t < 6; t++) {
            EXPECT_NEAR(ratios[t] / ratios[0], std::exp2(semitones[t] / 12), 0.002) << "flags " << flags << " tick " << t;
        }
        if (flags) EXPECT_EQ(base, 4608);
        else EXPECT_EQ(base, 1712);
        song_free(song);
        song = nullptr;
    }
}

TEST_F(SequencerFixture, SampleOffsetAndItsMemory) {
    cell(0) = {C4, 1, 0, 9, 0x02};
    cell(1) = {C4, 1, 0, 9, 0x00};  // reuses 2
    cell(2) = {C4, 1, 0, 9, 0x10};  // 4096 is beyond the 4000-frame loop end: no start, rewind
    xm.speed = 1;
    start();
    ticks(1);
    // The parameter counts blocks of 256 frames: 2 * 256 = 512.
    EXPECT_EQ(channel().mix_channel->position, 512);
    ticks(1);
    EXPECT_EQ(channel().mix_channel->position, 512);
    MixChannel* voice = channel().mix_channel;
    // An arbitrary place away from 0, so that the rewind shows.
    voice->position = 1234;
    ticks(1);
    EXPECT_EQ(channel().mix_channel, voice); // no trigger, so no move to the partner
    EXPECT_EQ(voice->position, 0);
}

TEST_F(SequencerFixture, KeyOffSilencesAndFadesOut) {
    cell(0) = {C4, 1, 0, 0, 0};
    cell(1) = {NOTE_KEY_OFF, 0, 0, 0, 0};
    cell(2) = {C4, 0, 0, 0, 0};      // a note without instrument stays silent
    cell(3) = {C4, 1, 0, 20, 0};     // K with a new instrument: silent at once
    cell(4) = {C4, 1, 0, 0, 0};      // the instrument clears the key-off
    start();
    ticks(6);
    EXPECT_EQ(channel().mix_channel->volume, 95);
    ticks(1);
    EXPECT_EQ(channel().key_volume, 0);
    EXPECT_EQ(channel().mix_channel->volume, 0);
    // Each tick takes twice the instrument's fadeout of 1000, starting with the tick of the
    // key-off itself.
    EXPECT_EQ(channel().fadeout_volume, 65536 - 2000);
    ticks(5);
    EXPECT_EQ(channel().fadeout_volume, 65536 - 12000);
    ticks(6);
    EXPECT_EQ(channel().key_volume, 0);
    ticks(6);
    EXPECT_EQ(channel().key_volume, 0);
    EXPECT_EQ(channel().mix_channel->volume, 0);
    // The first tick of row 4, after four whole rows of six ticks.
    ticks(1);
    EXPECT_EQ(channel().key_volume, 64);
    EXPECT_EQ(channel().fadeout_volume, 65536);
}

TEST_F(SequencerFixture, PortamentoRestartsAtTheOldPitchAndF0ChangesPitchOnly) {
    cell(0) = {C4, 1, 0, 0, 0};
    cell(1) = {C4 + 12, 1, 0, 3, 0x10};
    cell(2) = {C4 + 24, 0, 0xF0, 0, 0};
    start();
    ticks(6);
    MixChannel* first = channel().mix_channel;
    ticks(1);
    // The new note becomes the target, while the voice restarts at the old pitch.
    EXPECT_EQ(channel().period, 4608);
    EXPECT_EQ(channel().target_period, 4608 - 768);
    EXPECT_NE(channel().mix_channel, first); // restarted on the partner voice
    ticks(5);
    MixChannel* voice = channel().mix_channel;
    voice->position = 300;
    ticks(1);
    EXPECT_EQ(channel().mix_channel, voice);
    EXPECT_EQ(channel().period, 4608 - 1536);
    EXPECT_EQ(voice->position, 300); // not restarted
    EXPECT_EQ(voice->increment, 0);
    // Two octaves up is 4 * 8363 = 33452 Hz, still below the output rate, so the whole part stays
    // 0.
    EXPECT_EQ(voice->increment_frac, static_cast<uint32_t>((33452ull << 32) / 44100));
}

TEST_F(SequencerFixture, OddNotesAndInstruments) {
    cell(0) = {C4, 1, 0, 0, 0};
    cell(1) = {120, 0, 0, 0, 0};  // notes 98..254 are no note
    cell(2) = {C4, 9, 0, 0, 0};   // an instrument the song does not have
    start();
    ticks(7);
    EXPECT_EQ(channel().note, 48);
    EXPECT_EQ(channel().period, 4608);
    // Five ticks finish row 1 and the sixth plays row 2.
    ticks(6);
    EXPECT_EQ(channel().volume, 0);
    EXPECT_EQ(channel().panning, 0);
    EXPECT_EQ(channel().mix_channel->sample, &silent_sample);
    EXPECT_EQ(channel().mix_channel->volume, 0);
}

TEST_F(SequencerFixture, AmigaPeriodsGiveTheLinearPitch) {
    for (uint8_t note : {1, 25, 49, 61, 96}) {
        for (int8_t finetune : {-128, 0, 77}) {
            SetUp();
            xm.instruments[0].samples[0].finetune = finetune;
            cell(0) = {note, 1, 0, 0, 0};
            xm.flags = 0;
            start();
            ticks(1);
            double frequency = 14317056.0 / channel().period;
            // Finetune has 128 steps to a semitone, so -128 is one semitone down and an octave is
            // 1536 steps.
            double linear = 8363 * std::exp2((note - 49) / 12.0 + finetune / 1536.0);
            // High notes have small periods, near 113 for note 96, where one whole unit is already
            // almost 1% of the pitch.
            EXPECT_NEAR(frequency / linear, 1.0, note > 80 ? 0.01 : 0.002) << int(note) << " " << int(finetune);
            song_free(song);
            song = nullptr;
        }
    }
}

TEST_F(SequencerFixture, OrdersAdvanceAndTheSongRestarts) {
    xm.patterns.resize(3);
    xm.patterns[0].rows = 2;
    xm.patterns[1].rows = 3;
    xm.patterns[2].rows = 1;
    xm.song_length = 3;
    xm.restart = 1;
    // visited records positions in this list, not pattern numbers: position 1 plays the single row
    // of pattern 2, position 2 the three rows of pattern 1.
    xm.orders = {0, 2, 1};
    xm.speed = 1;
    start();
    std::vector<std::pair<int32_t, int32_t>> visited;
    for (int32_t i = 0; i < 10; i++) {
        ticks(1);
        visited.push_back({song->order, song->row});
    }
    std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {2, 1},
                                                         {2, 2}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
    EXPECT_EQ(visited, expected);
    // Six rows reach the end and four more follow from position 1, so ten ticks wrap once; an
    // eleventh would wrap again.
    EXPECT_EQ(song->restart_count, 1);
}

TEST_F(SequencerFixture, PanningEnvelopeMovesThePanning) {
    XmEnvelope& envelope = xm.instruments[0].panning;
    // The envelope rises 8 a tick from its centre of 32, which moves a centred voice by 32 a tick.
    // Tick 4 would give 256 and is held at 255.
    envelope.points = {{0, 32}, {4, 64}};
    envelope.flags = ENVELOPE_ON;
    xm.instruments[0].samples[0].panning = 128;
    cell(0) = {C4, 1, 0, 0, 0};
    start();
    std::vector<int32_t> pans;
    for (int32_t t = 0; t < 6; t++) {
        ticks(1);
        pans.push_back(channel().mix_channel->panning);
    }
    EXPECT_EQ(pans, (std::vector<int32_t>{128, 160, 192, 224, 255, 255}));
    // With no sustain or loop flag the envelope runs to its last point and is marked finished.
    EXPECT_EQ(channel().pan_done, 1);
}

TEST(Tempo, TickLengthFromTheTempo) {
    Song song = {};
    for (int32_t rate : {11025, 22050, 44100, 48000}) {
        mix_rate = rate;
        for (int32_t bpm = 1; bpm <= 255; bpm++) {
            song_set_bpm(&song, bpm);
            // A tick lasts 2.5 / bpm seconds, written in integers and rounded down: 44100 * 5 /
            // 242 = 911.2 gives 911. Tempos 1 to 31 are taken as they are, though the effect
            // column cannot set them.
            EXPECT_EQ(song.samples_per_tick, rate * 5 / (2 * bpm)) << rate << " " << bpm;
            EXPECT_EQ(song.bpm, bpm);
        }
    }
    // The loop leaves the shared rate at 48000.
    mix_rate = 44100;
    song_set_bpm(&song, 121);
    EXPECT_EQ(song.samples_per_tick, 911);
    song_set_bpm(&song, 0); // only a damaged song can ask for it: the lowest tempo
    EXPECT_EQ(song.samples_per_tick, 3445);
}

} // namespace
