// Tests for complete mode: a table of small songs, one row per group of
// playback rules, each asserting one channel value tick by tick against the
// values the rules give; the song's position under jumps, breaks, loops and
// delays; the mode's choice; and songs built to never end, which must still
// stop when they first loop or at the limit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/music/music_fixture.h"
#include "tools/common/mod_writer.h"

namespace {

const uint8_t C4 = 49; // note 48 0-based: period 4608
const uint8_t D4 = 51; // period 4608 - 128
const uint8_t KEY_OFF_NOTE = 97;
// The voice a channel 0 moves to while its old note still sounds.
const int32_t PARTNER = MAX_CHANNELS;

enum Field {
    PERIOD,
    PERIOD_OFFSET,
    VOLUME,
    PANNING,
    KEY_VOLUME,
    FADEOUT,
    VOICE_VOLUME,
    VOICE_INDEX,
    VOICE_POSITION,
    VOICE_PANNING,
    LEFT_VOLUME,
    RIGHT_VOLUME,
    INCREMENT_FRACTION,
    INCREMENT,
};

int32_t field_of(const ChannelState& channel, Field field) {
    switch (field) {
    case PERIOD: return channel.period;
    case PERIOD_OFFSET: return channel.period_offset;
    case VOLUME: return channel.volume;
    case PANNING: return channel.panning;
    case KEY_VOLUME: return channel.key_volume;
    case FADEOUT: return channel.fadeout_volume;
    case VOICE_VOLUME: return channel.mix_channel->volume;
    case VOICE_INDEX: return channel.mix_channel->index;
    // -1 for a voice that plays nothing.
    case VOICE_POSITION: return channel.mix_channel->sample ? channel.mix_channel->position : -1;
    case VOICE_PANNING: return channel.mix_channel->panning;
    case LEFT_VOLUME: return channel.mix_channel->left_volume;
    case RIGHT_VOLUME: return channel.mix_channel->right_volume;
    case INCREMENT_FRACTION: return static_cast<int32_t>(channel.mix_channel->increment_frac);
    case INCREMENT: return channel.mix_channel->increment;
    }
    return 0;
}

// Saved as FastTracker 2 saves its songs, so complete mode plays it by that
// tracker's mix law: the square-root panning at 3/8 of the sample's level, a
// voice at full volume at 95 (of the mixer's 255).
// Instrument 1: a looped sample of volume 48 and panning 100, fadeout 1000
// (2000 per tick as loaded). Instrument 2: the same with a volume envelope
// (0, 64), (4, 32), (8, 0), sustain at point 1. Instrument 3: an envelope
// (0, 64), (2, 32), (4, 0) looping from point 2 back to point 0.
XmSong fixture_song() {
    XmSong xm = empty_song(2);
    xm.tracker = "FastTracker v2.00   ";
    xm.orders = {0, 1};
    xm.song_length = 2;
    xm.patterns.resize(2);
    XmSample sample;
    sample.stored.assign(4000, 0);
    sample.stored[0] = 20;
    sample.type = 1;
    sample.loop_length = 4000;
    sample.volume = 48;
    sample.panning = 100;
    XmInstrument plain;
    plain.samples.push_back(sample);
    plain.fadeout = 1000;
    xm.instruments.push_back(plain);
    XmInstrument enveloped = plain;
    enveloped.volume.points = {{0, 64}, {4, 32}, {8, 0}};
    enveloped.volume.sustain = 1;
    enveloped.volume.flags = ENVELOPE_ON | ENVELOPE_SUSTAIN;
    xm.instruments.push_back(enveloped);
    XmInstrument looped = plain;
    looped.volume.points = {{0, 64}, {2, 32}, {4, 0}};
    looped.volume.loop_start = 0;
    looped.volume.loop_end = 2;
    looped.volume.flags = ENVELOPE_ON | ENVELOPE_LOOP;
    xm.instruments.push_back(looped);
    return xm;
}

XmCell note_cell(uint8_t note, uint8_t instrument, uint8_t effect = 0, uint8_t param = 0, uint8_t volume = 0) {
    XmCell cell;
    cell.note = note;
    cell.instrument = instrument;
    cell.effect = effect;
    cell.param = param;
    cell.volume = volume;
    return cell;
}

XmCell effect_cell(uint8_t effect, uint8_t param) { return note_cell(0, 0, effect, param); }

Song* start_complete(const XmSong& xm) {
    Song* song = load_xm(xm);
    if (!song) return nullptr;
    mix_rate = 44100;
    song_set_mode(song, PLAY_COMPLETE);
    song_rewind(song);
    return song;
}

// One rule group: the cells of channel 0 by row (speed 6), the value watched
// and its value after each tick from the first; setup changes the fixture
// song first when given.
struct TickCase {
    const char* name;
    std::vector<XmCell> rows;
    Field field;
    std::vector<int32_t> expected;
    std::function<void(XmSong&)> setup = nullptr;
};

// The song on the Amiga frequency table.
void amiga(XmSong& xm) { xm.flags = 0; }

// Instruments 1 and 2 with a panning envelope from 0 to 64 over 64 ticks.
void panning_ramp(XmSong& xm) {
    for (int i = 0; i < 2; i++) {
        xm.instruments[i].panning.points = {{0, 0}, {64, 64}};
        xm.instruments[i].panning.flags = ENVELOPE_ON;
    }
}

// The song saved by MadTracker 2, which names itself in the tracker field.
void saved_by_madtracker(XmSong& xm) { xm.tracker = "MadTracker 2.0"; }
// Saved as ModPlug Tracker 1.x saves: "FastTracker v2.00" with the title
// padded with zeros; complete mode plays it by ModPlug's rules.
void modplug(XmSong& xm) { xm.name = "modplug song"; }

// Saved by OpenMPT, named with its version in the tracker field.
void saved_by_openmpt(XmSong& xm) { xm.tracker = "OpenMPT 1.30"; }
void saved_by_openmpt_1_26(XmSong& xm) { xm.tracker = "OpenMPT 1.26"; }

// Instrument 1 with the instrument vibrato: type, sweep, depth, rate.
std::function<void(XmSong&)> auto_vibrato(uint8_t type, uint8_t sweep, uint8_t depth, uint8_t rate) {
    return [=](XmSong& xm) {
        XmInstrument& instrument = xm.instruments[0];
        instrument.vibrato_type = type;
        instrument.vibrato_sweep = sweep;
        instrument.vibrato_depth = depth;
        instrument.vibrato_rate = rate;
    };
}

TEST(CompleteMode, ChannelStateTickByTick) {
    const std::vector<TickCase> cases = {
        // A: the up nibble or the down nibble on every tick but the first; A00
        // slides again by the remembered amount.
        {"volume slide and its memory", {note_cell(C4, 1, 0xA, 0x02), effect_cell(0xA, 0)}, VOLUME,
         {48, 46, 44, 42, 40, 38, 38, 36}},
        {"volume slide up stops at 64", {note_cell(C4, 1, 0xA, 0x50)}, VOLUME, {48, 53, 58, 63, 64, 64}},
        // C is limited to 64; EA and EB act once, on tick 0, and remember.
        {"set volume and fine volume slides",
         {note_cell(C4, 1, 0xC, 0x50), effect_cell(0xE, 0xB3), effect_cell(0xE, 0xB0), effect_cell(0xE, 0xA2)},
         VOLUME, {64, 64, 64, 64, 64, 64, 61, 61, 61, 61, 61, 61, 58, 58, 58, 58, 58, 58, 60}},
        // 1 and 2: four period units per step on the later ticks; E1 and E2 once.
        {"portamento up, then with its memory", {note_cell(C4, 1, 0x1, 0x02), effect_cell(0x1, 0)}, PERIOD,
         {4608, 4600, 4592, 4584, 4576, 4568, 4568, 4560}},
        {"portamento down, fine portamento up and down",
         {note_cell(C4, 1, 0x2, 0x03), effect_cell(0xE, 0x12), effect_cell(0xE, 0x23)}, PERIOD,
         {4608, 4620, 4632, 4644, 4656, 4668, 4660, 4660, 4660, 4660, 4660, 4660, 4672}},
        // 3: the note only sets the target; the period moves on the later
        // ticks and stops on it; 300 goes on with the remembered speed.
        {"tone portamento stops on its target",
         {note_cell(C4, 1), note_cell(D4, 0, 0x3, 0x0A), effect_cell(0x3, 0)}, PERIOD,
         {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4568, 4528, 4488, 4480, 4480, 4480}},
        // The other way, from D-4 (4480) up to C-4 (4608) at 40 a tick:
        // 4520, 4560, 4600, then a step larger than the 8 left stops on
        // 4608, not 4640.
        {"tone portamento down stops on its target", {note_cell(D4, 1), note_cell(C4, 0, 0x3, 0x0A)}, PERIOD,
         {4480, 4480, 4480, 4480, 4480, 4480, 4480, 4520, 4560, 4600, 4608, 4608}},
        // X1 and X2: one period unit per step, once, each with its memory.
        {"extra-fine portamento", {note_cell(C4, 1, 33, 0x12), effect_cell(33, 0x10), effect_cell(33, 0x23)}, PERIOD,
         {4606, 4606, 4606, 4606, 4606, 4606, 4604, 4604, 4604, 4604, 4604, 4604, 4607}},
        // 0: the chord by the ticks counted down from the speed: at speed 6
        // ticks 1 to 5 play y, x, the note, y, x.
        {"arpeggio", {note_cell(C4, 1, 0x0, 0x47)}, PERIOD_OFFSET, {0, 448, 256, 0, 448, 256}},
        // At speed 5: x, the note, y, x.
        {"arpeggio at speed 5", {note_cell(C4, 1, 0x0, 0x47)}, PERIOD_OFFSET, {0, 256, 0, 448, 256, 0},
         [](XmSong& xm) { xm.speed = 5; }},
        // Saved by ModPlug: the chord by the ticks counted up from 0, at every
        // speed: ticks 1 to 5 play x, y, the note, x, y (at speed 5 the next
        // row's tick 0 the note).
        {"ModPlug: arpeggio", {note_cell(C4, 1, 0x0, 0x47)}, PERIOD_OFFSET, {0, 256, 448, 0, 256, 448}, modplug},
        {"ModPlug: arpeggio at speed 5", {note_cell(C4, 1, 0x0, 0x47)}, PERIOD_OFFSET, {0, 256, 448, 0, 256, 0},
         [](XmSong& xm) {
             modplug(xm);
             xm.speed = 5;
         }},
        // The chord's notes go one past B-9 (period 1600) and no further:
        // both 4 and 7 semitones up play C-10 (1536), 64 units up.
        {"arpeggio at the top of the table", {note_cell(96, 1, 0x0, 0x47)}, PERIOD_OFFSET,
         {0, 64, 64, 0, 64, 64}},
        // A song MadTracker 2 saved: the ticks counted up from 0 (x, y, the
        // note) at every speed.
        {"MadTracker: arpeggio counts the ticks up", {note_cell(C4, 1, 0x0, 0x47)}, PERIOD_OFFSET,
         {0, 256, 448, 0, 256, 448}, saved_by_madtracker},
        {"MadTracker: arpeggio at speed 5", {note_cell(C4, 1, 0x0, 0x47)}, PERIOD_OFFSET, {0, 256, 448, 0, 256, 0},
         [](XmSong& xm) {
             saved_by_madtracker(xm);
             xm.speed = 5;
         }},
        // 102 slides C-4 (4608) up 8 units on ticks 1 to 5, to 4568. The
        // chord stands on C-4 as struck: E-4 (4352) and G-4 (4160) are 216
        // and 408 above 4568 (FastTracker 2 builds it on C#-4, the table note
        // nearest 4568: 280 and 472).
        {"MadTracker: the chord stands on the note struck",
         {note_cell(C4, 1, 0x1, 0x02), effect_cell(0x0, 0x47)}, PERIOD_OFFSET,
         {0, 0, 0, 0, 0, 0, 0, 216, 408, 0, 216, 408}, saved_by_madtracker},
        // B-9 and 4 or 7 semitones: the notes themselves, 256 and 448 up,
        // past C-10.
        {"MadTracker: chord notes past C-10", {note_cell(96, 1, 0x0, 0x47)}, PERIOD_OFFSET,
         {0, 256, 448, 0, 256, 448}, saved_by_madtracker},
        // 4: sine of depth 4 at speed 8 (position +32 a tick): 0, 180, 255,
        // 180 times 4 / 32, lowering the pitch in the first half-wave. The
        // next row's first tick plays the position reached (160: 22) without
        // moving on.
        {"vibrato sine", {note_cell(C4, 1, 0x4, 0x84), effect_cell(0x4, 0)}, PERIOD_OFFSET,
         {0, 0, -22, -31, -22, 0, 22, 22, 31, 22, 0, -22}},
        // Speed 4 (position +16 a tick), depth 4: the row's first tick plays
        // the wave at position 80 (-29), neither 0 nor the last tick's -31.
        {"vibrato on the next row's first tick", {note_cell(C4, 1, 0x4, 0x44), effect_cell(0x4, 0)},
         PERIOD_OFFSET, {0, 0, -12, -22, -29, -31, -29, -29, -22}},
        // E41, the ramp, depth 8 at speed 8: the period rises through the
        // cycle from 0 (index x 8 x 8 / 32: 0, 16, 32, 48, lowering the
        // pitch), jumps to the top of the pitch at the half ((255 - 0) x 8 /
        // 32 = 63 above the note) and falls again (position 160: 47).
        {"vibrato ramp", {note_cell(C4, 1, 0xE, 0x41), effect_cell(0x4, 0x88), effect_cell(0x4, 0)}, PERIOD_OFFSET,
         {0, 0, 0, 0, 0, 0, 0, 0, -16, -32, -48, 63, 47, 47}},
        // E42: the square wave.
        // The first vibrato row's tick 0 already plays the wave at position 0.
        {"vibrato square", {note_cell(C4, 1, 0xE, 0x42), effect_cell(0x4, 0x84)}, PERIOD_OFFSET,
         {0, 0, 0, 0, 0, 0, -31, -31, -31, -31, -31, 31}},
        // A new note restarts the wave, and its first tick plays position 0
        // (the square's full -31), not the note's own pitch.
        {"vibrato on a new note's first tick", {note_cell(C4, 1, 0xE, 0x42), note_cell(D4, 0, 0x4, 0x84)},
         PERIOD_OFFSET, {0, 0, 0, 0, 0, 0, -31, -31, -31, -31, -31, 31}},
        // The volume column's Ax sets the speed and Bx the depth of the same
        // vibrato 4xy plays: A8 then B4 move as 484 does.
        {"volume column vibrato", {note_cell(C4, 1, 0xE, 0x42, 0xA8), note_cell(0, 0, 0, 0, 0xB4)}, PERIOD_OFFSET,
         {0, 0, 0, 0, 0, 0, -31, -31, -31, -31, -31, 31}},
        // 6: the vibrato goes on and A's memory slides the volume.
        {"vibrato with volume slide", {note_cell(C4, 1, 0xA, 0x01), effect_cell(0x6, 0)}, VOLUME,
         {48, 47, 46, 45, 44, 43, 43, 42}},
        // ... and 600 plays the pitch 4xy would: the same wave from the
        // position 484 reached (the next row's first tick included).
        {"vibrato with volume slide moves the pitch", {note_cell(C4, 1, 0x4, 0x84), effect_cell(0x6, 0x01)},
         PERIOD_OFFSET, {0, 0, -22, -31, -22, 0, 22, 22, 31, 22, 0, -22}},
        // 7: sine of depth 8 at speed 8: the volume played rises by 0, 22,
        // 31, 22 (wave x 8 / 64) and falls again; the channel's volume stays.
        // The voice plays (32 + delta) x 765 / 512 (3/8 of 255 at volume
        // 64), truncated; the next
        // row's first tick plays the position reached (160: 32 - 22).
        {"tremolo moves the volume played", {note_cell(C4, 1, 0x7, 0x88, 0x30), effect_cell(0x7, 0)}, VOICE_VOLUME,
         {47, 47, 80, 94, 80, 47, 14, 14, 1, 14, 47, 80}},
        // Speed 4, depth 8: the next row's first tick plays the wave at
        // position 80 (32 + 29), not the channel's 32 nor the last tick's.
        {"tremolo on the next row's first tick",
         {note_cell(C4, 1, 0x7, 0x48, 0x30), effect_cell(0x7, 0)}, VOICE_VOLUME, {47, 47, 65, 80, 91, 94, 91, 91}},
        // E71, the ramp, depth 8 at speed 8: the volume rises by index x 8 x
        // 8 / 64 (0, 8, 16, 24) and after the half falls by the same, since
        // the ramp mirrors by the vibrato's position (still 0 here), not the
        // tremolo's: (32 + d) x 765 / 512 for d = 0, 8, 16, 24, -0, -8, -8.
        {"tremolo ramp follows the vibrato's position",
         {note_cell(C4, 1, 0xE, 0x71, 0x30), effect_cell(0x7, 0x88), effect_cell(0x7, 0)}, VOICE_VOLUME,
         {47, 47, 47, 47, 47, 47, 47, 47, 59, 71, 83, 47, 35, 35}},
        {"tremolo leaves the channel's volume", {note_cell(C4, 1, 0x7, 0x88, 0x30)}, VOLUME, {32, 32, 32, 32, 32, 32}},
        // E43: FastTracker 2 has no random wave and plays 3 as the square
        // (255 x 4 / 32 = 31 below the note, then above it at the half).
        {"vibrato waveform 3 is the square", {note_cell(C4, 1, 0xE, 0x43), effect_cell(0x4, 0x84)}, PERIOD_OFFSET,
         {0, 0, 0, 0, 0, 0, -31, -31, -31, -31, -31, 31}},
        {"tremolo waveform 3 is the square", {note_cell(C4, 1, 0xE, 0x73, 0x30), effect_cell(0x7, 0x88)},
         VOICE_VOLUME, {47, 47, 47, 47, 47, 47, 94, 94, 94, 94, 94, 1}},
        // E44 (the sine, not restarted by a note): the note on row 2 goes on
        // from position 160, where row 1's sine at speed 8 left it (22,
        // 31, 22, 0, -22 as on the sine's second half); E40 restarts it at
        // 0 (0, 0, -22, -31, -22, 0).
        {"vibrato waveform 4 goes on through a note",
         {note_cell(C4, 1, 0xE, 0x44), effect_cell(0x4, 0x84), note_cell(D4, 0, 0x4, 0)}, PERIOD_OFFSET,
         {0, 0, 0, 0, 0, 0, 0, 0, -22, -31, -22, 0, 22, 22, 31, 22, 0, -22}},
        {"vibrato waveform 0 restarts at a note",
         {note_cell(C4, 1, 0xE, 0x40), effect_cell(0x4, 0x84), note_cell(D4, 0, 0x4, 0)}, PERIOD_OFFSET,
         {0, 0, 0, 0, 0, 0, 0, 0, -22, -31, -22, 0, 0, 0, -22, -31, -22, 0}},
        // E75, the ramp not restarted: row 2's note goes on from position
        // 160 of row 1's ramp (depth 8 at speed 8, by the vibrato's position
        // 0: +0, +0, +8, +16, +24, -0, then -8, -8): (32 + d) x 765 / 512.
        {"tremolo waveform 5 goes on through a note",
         {note_cell(C4, 1, 0xE, 0x75, 0x30), effect_cell(0x7, 0x88), note_cell(D4, 0, 0x7, 0, 0x30)}, VOICE_VOLUME,
         {47, 47, 47, 47, 47, 47, 47, 47, 59, 71, 83, 47, 35, 35, 23, 11, 47, 59}},
        // ModPlug Tracker and OpenMPT play 3 as a random wave, the same
        // values each time round: at speed 8 the positions 0, 32, 64, 96 and
        // 128 read its steps 0, 8, 16, 24 and 32 (196, 250, 32, 20, -46),
        // x 4 / 32 and rounded towards zero: 24, 31, 4, 2, -5 below the note.
        {"ModPlug: vibrato waveform 3 is the random wave", {note_cell(C4, 1, 0xE, 0x43), effect_cell(0x4, 0x84)},
         PERIOD_OFFSET, {0, 0, 0, 0, 0, 0, -24, -24, -31, -4, -2, 5}, modplug},
        {"ModPlug: vibrato waveform 2 is still the square", {note_cell(C4, 1, 0xE, 0x42), effect_cell(0x4, 0x84)},
         PERIOD_OFFSET, {0, 0, 0, 0, 0, 0, -31, -31, -31, -31, -31, 31}, modplug},
        {"OpenMPT: vibrato waveform 3 is the random wave", {note_cell(C4, 1, 0xE, 0x43), effect_cell(0x4, 0x84)},
         PERIOD_OFFSET, {0, 0, 0, 0, 0, 0, -24, -24, -31, -4, -2, 5}, saved_by_openmpt},
        // The same steps on the volume, x 8 / 64: +24, +31, +4, +2, -5 on
        // 32, at ModPlug's level for two channels (volume x 255 / 256,
        // rounded down).
        {"ModPlug: tremolo waveform 3 is the random wave",
         {note_cell(C4, 1, 0xE, 0x73, 0x30), effect_cell(0x7, 0x88)}, VOICE_VOLUME,
         {31, 31, 31, 31, 31, 31, 55, 55, 62, 35, 33, 26}, modplug},
        // E71 where the tremolo's ramp goes down by its own position: the
        // volume falls by index x 8 x 8 / 64 (0, 0, 8, 16, 24) through the
        // first half, then jumps to +31 ((255 - 0) x 8 / 64) and falls
        // again (position 160: +23). ModPlug's level: 31, 23, 15, 7, 62, 54.
        {"ModPlug: tremolo ramp falls by its own position",
         {note_cell(C4, 1, 0xE, 0x71, 0x30), effect_cell(0x7, 0x88), effect_cell(0x7, 0)}, VOICE_VOLUME,
         {31, 31, 31, 31, 31, 31, 31, 31, 23, 15, 7, 62, 54, 54}, modplug},
        // OpenMPT before 1.27.00.49 as ModPlug, at FastTracker 2's level;
        // from that version on as FastTracker 2 (by the vibrato's position).
        {"OpenMPT 1.26: tremolo ramp falls by its own position",
         {note_cell(C4, 1, 0xE, 0x71, 0x30), effect_cell(0x7, 0x88), effect_cell(0x7, 0)}, VOICE_VOLUME,
         {47, 47, 47, 47, 47, 47, 47, 47, 35, 23, 11, 94, 82, 82}, saved_by_openmpt_1_26},
        {"OpenMPT 1.30: tremolo ramp follows the vibrato's position",
         {note_cell(C4, 1, 0xE, 0x71, 0x30), effect_cell(0x7, 0x88), effect_cell(0x7, 0)}, VOICE_VOLUME,
         {47, 47, 47, 47, 47, 47, 47, 47, 59, 71, 83, 47, 35, 35}, saved_by_openmpt},
        // A tremolo on a channel at volume 0: FastTracker 2 sounds its upper
        // half-wave (0, 22, 31, 22 x 765 / 512); ModPlug Tracker and
        // OpenMPT play nothing.
        {"tremolo sounds above volume 0", {note_cell(C4, 1, 0x7, 0x88, 0x10)}, VOICE_VOLUME, {0, 0, 32, 46, 32, 0}},
        {"ModPlug: no tremolo at volume 0", {note_cell(C4, 1, 0x7, 0x88, 0x10)}, VOICE_VOLUME, {0, 0, 0, 0, 0, 0},
         modplug},
        {"OpenMPT: no tremolo at volume 0", {note_cell(C4, 1, 0x7, 0x88, 0x10)}, VOICE_VOLUME, {0, 0, 0, 0, 0, 0},
         saved_by_openmpt},
        // The volume column's A8 after 484: in ModPlug it runs the vibrato
        // too, from the row's first tick (position 160 on); in FastTracker 2
        // it only sets the speed.
        {"ModPlug: the volume column's vibrato speed runs the vibrato",
         {note_cell(C4, 1, 0x4, 0x84), note_cell(0, 0, 0, 0, 0xA8)}, PERIOD_OFFSET,
         {0, 0, -22, -31, -22, 0, 22, 22, 31, 22, 0, -22}, modplug},
        {"the volume column's vibrato speed only sets the speed",
         {note_cell(C4, 1, 0x4, 0x84), note_cell(0, 0, 0, 0, 0xA8)}, PERIOD_OFFSET,
         {0, 0, -22, -31, -22, 0, 0, 0, 0, 0, 0, 0}},
        // At volume 1 the wave's upper half plays (1 + 22) x 765 / 512 = 34
        // and (1 + 31) x 765 / 512 = 47.
        {"tremolo at volume 1", {note_cell(C4, 1, 0x7, 0x88, 0x11)}, VOICE_VOLUME, {1, 1, 34, 47, 34, 1}},
        // T11: two ticks on, two off, counted on the later ticks.
        {"tremor", {note_cell(C4, 1, 29, 0x11, 0x30)}, VOICE_VOLUME, {47, 47, 47, 0, 0, 47}},
        // T00 keeps T11 and its counter runs on across rows; a row's first
        // tick plays what the last tick left, and after the tremor the
        // channel stays silent until its volume is set again.
        {"tremor's memory and its silence after it",
         {note_cell(C4, 1, 29, 0x11, 0x30), effect_cell(29, 0), effect_cell(29, 0), note_cell(0, 0),
          note_cell(0, 0, 0, 0, 0x30)},
         VOICE_VOLUME, {47, 47, 47, 0, 0, 47, 47, 47, 0, 0, 47, 47, 47, 0, 0, 47, 47, 0, 0, 0, 0, 0, 0, 0, 47, 47}},
        // An instrument number starts the tremor's cycle afresh (carried on,
        // the second row's tick 2 would be silent).
        {"an instrument starts the tremor again", {note_cell(C4, 1, 29, 0x11, 0x30), note_cell(0, 1, 29, 0x11, 0x30)},
         VOICE_VOLUME, {47, 47, 47, 0, 0, 47, 47, 47, 47, 0, 0, 47}},
        // E92: a new start every second tick, each moving the channel to the
        // other voice of its pair while the old one still sounds.
        {"retrigger", {note_cell(C4, 1, 0xE, 0x92)}, VOICE_INDEX, {0, 0, PARTNER, PARTNER, 0, 0}},
        // E93 starts the volume envelope again with the note.
        {"retrigger restarts the volume envelope", {note_cell(C4, 2, 0xE, 0x93)}, KEY_VOLUME, {64, 56, 48, 64, 56, 48}},
        // R73: every third tick counted from tick 0 (the instrument starts
        // the count), the volume halved (7).
        {"multi-retrigger halves the volume", {note_cell(C4, 1, 27, 0x73)}, VOLUME, {48, 48, 24, 24, 24, 12}},
        // A volume in the volume column is set again at each retrigger, and
        // its row's tick 0 is not counted; the count runs on into R00's row.
        {"multi-retrigger sets the volume column's volume again", {note_cell(C4, 1, 27, 0x73, 0x30), effect_cell(27, 0)},
         VOLUME, {32, 32, 32, 32, 32, 32, 16, 16, 16, 8, 8, 8}},
        // R.1 on every tick: +4, x2/3, x3/2, -16, each within 0..64 and
        // rounded down.
        {"multi-retrigger's volume changes",
         {note_cell(C4, 1, 27, 0xB1), effect_cell(27, 0x61), effect_cell(27, 0xE1), effect_cell(27, 0x51)}, VOLUME,
         {52, 56, 60, 64, 64, 64, 42, 28, 18, 12, 8, 5, 7, 10, 15, 22, 33, 49, 33, 17, 1, 0, 0, 0}},
        // A note without an instrument leaves R's count running: R04 strikes
        // on tick 3, then on the next row's tick 1 and 5.
        {"multi-retrigger counts on through a note", {note_cell(C4, 1, 27, 0x04), note_cell(D4, 0, 27, 0x04)},
         VOICE_INDEX, {0, 0, 0, PARTNER, PARTNER, PARTNER, 0, PARTNER, PARTNER, PARTNER, PARTNER, 0}},
        // 9: the note starts at xx * 256 frames; 900 reuses the offset; past
        // the sample's 4000 frames the note plays nothing.
        {"sample offset, its memory and past the end",
         {note_cell(C4, 1, 0x9, 0x0F), note_cell(C4, 0, 0x9, 0x00), note_cell(C4, 0, 0x9, 0x10)}, VOICE_POSITION,
         {3840, 3840, 3840, 3840, 3840, 3840, 3840, 3840, 3840, 3840, 3840, 3840, -1, -1}},
        // 8 and the volume column's Cx and slides Dx / Ex (later ticks only).
        {"set panning and panning slides",
         {note_cell(C4, 1, 0x8, 0x80), note_cell(0, 0, 0, 0, 0xC4), note_cell(0, 0, 0, 0, 0xE3)}, PANNING,
         {128, 128, 128, 128, 128, 128, 64, 64, 64, 64, 64, 64, 64, 67, 70, 73, 76, 79}},
        // The volume column's Dx: left by x on the later ticks, from the
        // sample's 100.
        {"volume column panning slide left", {note_cell(C4, 1, 0, 0, 0xD3)}, PANNING, {100, 97, 94, 91, 88, 85, 85}},
        // P: right by the high nibble on the later ticks; P00 remembers.
        {"panning slide and its memory", {note_cell(C4, 1, 25, 0x20), effect_cell(25, 0)}, PANNING,
         {100, 102, 104, 106, 108, 110, 110, 112}},
        // Volume column slides 6x act on the later ticks; 8x once.
        {"volume column slides", {note_cell(C4, 1, 0, 0, 0x62), note_cell(0, 0, 0, 0, 0x83)}, VOLUME,
         {48, 46, 44, 42, 40, 38, 35, 35}},
        // 7x slides up on the ticks after the first, 9x adds x on tick 0.
        {"volume column slides up", {note_cell(C4, 1, 0, 0, 0x72), note_cell(0, 0, 0, 0, 0x93)}, VOLUME,
         {48, 50, 52, 54, 56, 58, 61, 61}},
        // EC3: the volume drops to 0 on tick 3.
        {"note cut", {note_cell(C4, 1, 0xE, 0xC3)}, VOLUME, {48, 48, 48, 0, 0, 0}},
        // ED2: nothing of the cell until tick 2 (the channel has no note yet).
        {"note delay", {note_cell(C4, 1, 0xE, 0xD2)}, PERIOD, {0, 0, 4608, 4608, 4608, 4608}},
        {"note delay takes the volume column with it", {note_cell(C4, 1, 0xE, 0xD2, 0x30)}, VOLUME,
         {0, 0, 32, 32, 32, 32}},
        // Fadeout 32768 a tick: the note released on tick 6 has faded out on
        // tick 7 and its voice stops; an instrument number alone (tick 12)
        // does not bring it back.
        {"a note faded out ends", {note_cell(C4, 2), note_cell(KEY_OFF_NOTE, 0), note_cell(0, 2)}, VOICE_POSITION,
         {0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1}, [](XmSong& xm) { xm.instruments[1].fadeout = 16384; }},
        // A note-off delayed to tick 3 (tick 9 of the song) starts the
        // envelope over with the key held: it returns to its sustain and stays.
        {"delayed key-off restarts the envelope", {note_cell(C4, 2), note_cell(KEY_OFF_NOTE, 0, 0xE, 0xD3)},
         KEY_VOLUME, {64, 56, 48, 40, 32, 32, 32, 32, 32, 64, 56, 48, 40, 32, 32, 32}},
        // Key-off without a volume envelope: the volume drops to 0 at once and
        // no fadeout runs.
        {"key-off without envelope", {note_cell(C4, 1), note_cell(KEY_OFF_NOTE, 0)}, VOLUME,
         {48, 48, 48, 48, 48, 48, 0, 0}},
        {"key-off without envelope leaves the fadeout", {note_cell(C4, 1), note_cell(KEY_OFF_NOTE, 0)}, FADEOUT,
         {65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536}},
        // K03: the key is released on tick 3.
        {"key-off effect with its tick", {note_cell(C4, 1, 20, 3)}, VOLUME, {48, 48, 48, 0, 0, 0}},
        // Saved by ModPlug: K03 releases the key on the row's first tick and,
        // without a volume envelope, keeps the volume; with one the sustain
        // at 32 (tick 4) does not hold and the envelope falls on by 8 a tick
        // to 0 on tick 8, the fadeout taking 2000 a tick from the first.
        {"ModPlug: key-off effect keeps the volume", {note_cell(C4, 1, 20, 3)}, VOLUME, {48, 48, 48, 48, 48, 48},
         modplug},
        {"ModPlug: key-off effect releases on tick 0", {note_cell(C4, 2, 20, 3)}, KEY_VOLUME,
         {64, 56, 48, 40, 32, 24, 16, 8, 0, 0}, modplug},
        {"ModPlug: key-off effect starts the fadeout on tick 0", {note_cell(C4, 2, 20, 3)}, FADEOUT,
         {63536, 61536, 59536, 57536}, modplug},
        // A note-off with an instrument number: the key is released, then the
        // volume returns to the sample's 48; without a volume envelope the
        // note plays on at it; with one the envelope goes on from its sustain
        // (it does not start again).
        {"key-off with an instrument restores the volume", {note_cell(C4, 1, 0, 0, 0x30), note_cell(KEY_OFF_NOTE, 1)},
         VOLUME, {32, 32, 32, 32, 32, 32, 48, 48}},
        {"key-off with an instrument leaves the envelope going", {note_cell(C4, 2), note_cell(KEY_OFF_NOTE, 2)},
         KEY_VOLUME, {64, 56, 48, 40, 32, 32, 32, 24, 16}},
        // An instrument number alone takes the volume of the sample that plays
        // (instrument 1's 48, not instrument 2's 20); the next note strikes
        // instrument 2's sample and keeps the volume; instrument 1 alone then
        // gives instrument 2's sample volume, 20.
        {"instrument alone takes the playing sample's volume",
         {note_cell(C4, 1, 0, 0, 0x30), note_cell(0, 2), note_cell(C4, 0), note_cell(0, 1)}, VOLUME,
         {32, 32, 32, 32, 32, 32, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 20},
         [](XmSong& xm) { xm.instruments[1].samples[0].volume = 20; }},
        // An instrument number that does not exist, alone: the note plays on
        // (voice volume 48 x 255 / 128), its volume restored.
        // D-4 with a relative note of -60 lies under C-0: no note, the C-4
        // before plays on at its period, on its voice.
        {"note out of range is no note", {note_cell(C4, 1), note_cell(D4, 2)}, PERIOD,
         {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608},
         [](XmSong& xm) { xm.instruments[1].samples[0].relative_note = -60; }},
        // C-4's keymap slot points at sample 3, which instrument 1 does not
        // have: the note plays its first sample, at that sample's volume.
        {"empty keymap slot plays the first sample", {note_cell(C4, 1)}, VOLUME, {48, 48},
         [](XmSong& xm) { xm.instruments[0].keymap[48] = 3; }},
        // The envelope that plays is the struck note's instrument's: an
        // instrument number that does not exist, alone, restarts instrument
        // 2's envelope (tick 6), and the key-off releases it (tick 12).
        {"invalid instrument alone restarts the playing envelope",
         {note_cell(C4, 2), note_cell(0, 9), note_cell(KEY_OFF_NOTE, 0)}, KEY_VOLUME,
         {64, 56, 48, 40, 32, 32, 64, 56, 48, 40, 32, 32, 32, 24, 16}},
        // A note of an instrument that does not exist leaves nothing playing:
        // instrument 1 alone then gives its own sample's volume, 48.
        {"instrument alone after an invalid instrument's note", {note_cell(C4, 9), note_cell(0, 1)}, VOLUME,
         {0, 0, 0, 0, 0, 0, 48}},
        {"invalid instrument alone plays on", {note_cell(C4, 1, 0, 0, 0x30), note_cell(0, 9)}, VOICE_VOLUME,
         {47, 47, 47, 47, 47, 47, 71, 71}},
        // The volume envelope walks from tick 0, holds at the sustain point
        // while the key is down, and goes on after the key-off.
        {"volume envelope with sustain and release", {note_cell(C4, 2), note_cell(0, 0), note_cell(KEY_OFF_NOTE, 0)},
         KEY_VOLUME, {64, 56, 48, 40, 32, 32, 32, 32, 32, 32, 32, 32, 32, 24, 16, 8, 0, 0}},
        // Reaching the loop end jumps back to the loop start's point and value.
        {"volume envelope loop", {note_cell(C4, 3)}, KEY_VOLUME, {64, 48, 32, 16, 64, 48}},
        // A loop that ends on the sustain point loops while the key is down;
        // after the key-off (tick 6) the walk goes on past the loop's end to
        // the last point's 0.
        {"volume envelope loop ending on the sustain point", {note_cell(C4, 3), note_cell(KEY_OFF_NOTE, 0)},
         KEY_VOLUME, {64, 48, 32, 16, 64, 48, 32, 16, 0, 0},
         [](XmSong& xm) {
             xm.instruments[2].volume.flags |= ENVELOPE_SUSTAIN;
             xm.instruments[2].volume.sustain = 2;
         }},
        // G20 halves the global volume; H01 slides it down on the later ticks:
        // the voice plays 48 x global x 765 / 32768.
        {"global volume and its slide", {note_cell(C4, 1, 16, 0x20), effect_cell(17, 0x01)}, VOICE_VOLUME,
         {35, 35, 35, 35, 35, 35, 35, 34, 33}},
        // 5: the tone portamento goes on at 302's speed (8 units a tick) while
        // the volume slides by 502 (2 a tick).
        {"tone portamento with volume slide, the pitch",
         {note_cell(C4, 1), note_cell(D4, 0, 0x3, 0x02), effect_cell(0x5, 0x02)}, PERIOD,
         {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4600, 4592, 4584, 4576, 4568, 4568, 4560, 4552}},
        {"tone portamento with volume slide, the volume",
         {note_cell(C4, 1), note_cell(D4, 0, 0x3, 0x02), effect_cell(0x5, 0x02)}, VOLUME,
         {48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 46, 44}},
        // F2 beside 304: the volume column's speed (32) is kept, and both
        // columns slide, 2 x 128 units a tick, to C-5 (3840). F0 beside 305
        // slides once, at the speed remembered (32: 128 a tick).
        {"tone portamento in both columns",
         {note_cell(C4, 1), note_cell(C4 + 12, 0, 0x3, 0x04, 0xF2), note_cell(C4, 0, 0x3, 0x05, 0xF0)}, PERIOD,
         {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4352, 4096, 3840, 3840, 3840, 3840, 3968, 4096}},
        // The global volume belongs to the song: G10 and then G50 (above 64:
        // 64) in channel 1 change channel 0's voice from their rows' tick 0.
        {"global volume set by a later channel",
         {note_cell(C4, 1)},
         VOICE_VOLUME,
         {71, 71, 71, 71, 71, 71, 17, 17, 17, 17, 17, 17, 71, 71},
         [](XmSong& xm) {
             cell_at(xm, 0, 1, 1) = effect_cell(16, 0x10);
             cell_at(xm, 0, 2, 1) = effect_cell(16, 0x50);
         }},
        // The volume column's Fx is tone portamento at x * 16 (64 period units a tick).
        {"volume column tone portamento", {note_cell(C4, 1), note_cell(D4, 0, 0, 0, 0xF1)}, PERIOD,
         {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4544, 4480, 4480}},
        // L02 puts the envelope at position 2: its tick plays 48, the next
        // ones 40 and the sustain's 32.
        {"envelope position", {note_cell(C4, 2, 21, 0x02)}, KEY_VOLUME, {48, 40, 32, 32, 32, 32}},
        // L04 lands on the sustain point itself (4, 32): with the key down
        // the envelope holds there, as the walk from the start would.
        {"envelope position on the sustain point holds", {note_cell(C4, 2, 21, 0x04)}, KEY_VOLUME,
         {32, 32, 32, 32, 32, 32}},
        // L20 with a panning envelope from 0 to 64 over 64 ticks: where the
        // volume envelope's sustain is on (instrument 2) the panning envelope
        // moves to 32 as well (panning 100 + (32 - 32) x 100 / 32), then 33
        // and 34 (3 more each). Without it (instrument 1) the panning
        // envelope starts from 0 and moves 100 to 0.
        {"envelope position moves the panning envelope with the volume sustain", {note_cell(C4, 2, 21, 0x20)},
         VOICE_PANNING, {100, 103, 106}, panning_ramp},
        {"envelope position leaves the panning envelope without it", {note_cell(C4, 1, 21, 0x20)}, VOICE_PANNING,
         {0, 4, 7}, panning_ramp},
        // E5x: the note's finetune (x - 8) * 16 in place of the sample's.
        {"set finetune", {note_cell(C4, 1, 0xE, 0x5C)}, PERIOD, {4576, 4576, 4576, 4576, 4576, 4576}},
        // The sample's finetune counts in 16ths of a semitone, rounded down:
        // 37 plays as 32 (4608 - 16), -93 as -96 (4608 + 48).
        {"finetune in 16ths of a semitone", {note_cell(C4, 1), note_cell(C4, 2)}, PERIOD,
         {4592, 4592, 4592, 4592, 4592, 4592, 4656},
         [](XmSong& xm) {
             xm.instruments[0].samples[0].finetune = 37;
             xm.instruments[1].samples[0].finetune = -93;
         }},
        // Saved by ModPlug: the finetune as stored, in 128ths of a semitone,
        // half a period unit each (the fraction dropped): 37 takes 18 off the
        // period, -93 adds 46.
        {"ModPlug: finetune as stored", {note_cell(C4, 1), note_cell(C4, 2)}, PERIOD,
         {4590, 4590, 4590, 4590, 4590, 4590, 4654},
         [](XmSong& xm) {
             modplug(xm);
             xm.instruments[0].samples[0].finetune = 37;
             xm.instruments[1].samples[0].finetune = -93;
         }},
        {"fadeout after the key-off", {note_cell(C4, 2), note_cell(KEY_OFF_NOTE, 0)}, FADEOUT,
         {65536, 65536, 65536, 65536, 65536, 65536, 63536, 61536, 59536}},
        // Fadeout 0xFFF (8190 a tick as loaded) from 65536 after the key-off
        // on tick 6: eight ticks leave 16, the ninth takes it to 0 (not
        // -8174), and 0 stays.
        {"fadeout stops at 0", {note_cell(C4, 2), note_cell(KEY_OFF_NOTE, 0)}, FADEOUT,
         {65536, 65536, 65536, 65536, 65536, 65536, 57346, 49156, 40966, 32776, 24586, 16396, 8206, 16, 0, 0},
         [](XmSong& xm) { xm.instruments[1].fadeout = 0xFFF; }},
        // A note with tone portamento and an instrument: the instrument
        // resets the volume, the sample and the pitch stay.
        {"tone portamento with an instrument resets the volume",
         {note_cell(C4, 1, 0xC, 0x10), note_cell(D4, 1, 0x3, 0x01)}, VOLUME, {16, 16, 16, 16, 16, 16, 48}},
        // Slides past the linear table's ends: 1FF stops at period 1. 2FF from
        // C-0 (7680) runs on by 1020 a tick, and the frequency wraps round as
        // the tracker's: 9983 - period in 16 bits, in octaves of 768, shifts
        // the frequency right by 14 - octave modulo 32. Past 9983 the shift
        // is so large the voice stands still, until 15840 (octave 77: shift
        // 1, rest 287, so 8363 x 2^((4608 + 288) / 768) = 694110 Hz, 15
        // frames a frame) and 16860 (octave 76, shift 2, rest 35: 276453 Hz).
        {"linear slide up stops at period 1", {note_cell(C4, 1, 0x1, 0xFF)}, PERIOD,
         {4608, 3588, 2568, 1548, 528, 1}},
        {"linear slide down runs on", {note_cell(1, 1, 0x2, 0xFF), effect_cell(0x2, 0)}, PERIOD,
         {7680, 8700, 9720, 10740, 11760, 12780, 12780, 13800, 14820, 15840, 16860}},
        {"linear frequency wraps round", {note_cell(1, 1, 0x2, 0xFF), effect_cell(0x2, 0)}, INCREMENT,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 6}},
        // Amiga periods of high notes: one octave's shifted right, the
        // fraction dropped: A-7 an octave up by the sample's relative note
        // is 16256 >> 8 = 63 (not 63.6 rounded to 64).
        {"Amiga period of a high note", {note_cell(94, 1)}, PERIOD, {63},
         [](XmSong& xm) {
             xm.flags = 0;
             xm.instruments[0].samples[0].relative_note = 12;
         }},
        // Amiga: 1FF from C-4 (1712) past period 1 stops the note (no period
        // and no sample playing, -1) until the next note; 2FF goes past
        // 32000 (C-0 is 27392).
        {"Amiga slide up past the top stops the note", {note_cell(C4, 1, 0x1, 0xFF), effect_cell(0x2, 0x10)},
         PERIOD, {1712, 692, 0, 0, 0, 0, 0, 0}, amiga},
        {"Amiga slide up past the top stops the voice", {note_cell(C4, 1, 0x1, 0xFF)}, VOICE_POSITION,
         {0, 0, -1, -1}, amiga},
        {"Amiga slide down runs past 32000", {note_cell(1, 1, 0x2, 0xFF)}, PERIOD,
         {27392, 28412, 29432, 30452, 31472, 32492}, amiga},
        // Amiga table: C-4 is period 1712 (and plays at 8363 Hz: 8363 x 2^32 /
        // 44100 as the step's fraction); slides move four units a step.
        {"Amiga period and its slide", {note_cell(C4, 1, 0x1, 0x02)}, PERIOD, {1712, 1704, 1696, 1688, 1680, 1672},
         amiga},
        {"Amiga rate", {note_cell(C4, 1)}, INCREMENT_FRACTION, {814485521}, amiga},
        // The chord's notes are the table's: the Amiga's own periods of E and
        // G (678 and 570) doubled, 1356 and 1140, not 1712 x 2^(-4/12) and
        // 2^(-7/12), as offsets that lower the period.
        {"Amiga arpeggio", {note_cell(C4, 1, 0x0, 0x47)}, PERIOD_OFFSET, {0, -572, -356, 0, -572, -356}, amiga},
        // After a slide to 1672 the arpeggio steps from the table note
        // nearest to it (C-4), not from 1672 scaled: 1356 - 1672.
        {"Amiga arpeggio from the table after a slide", {note_cell(C4, 1, 0x1, 0x02), effect_cell(0x0, 0x40)},
         PERIOD_OFFSET, {0, 0, 0, 0, 0, 0, 0, 0, -316, 0, 0, -316}, amiga},
        // The vibrato moves the Amiga period the same units the other way
        // round (a larger period is a lower pitch).
        {"Amiga vibrato", {note_cell(C4, 1, 0x4, 0x84), effect_cell(0x4, 0)}, PERIOD_OFFSET,
         {0, 0, 22, 31, 22, 0, -22, -22, -31, -22, 0, 22}, amiga},
        // 320 towards D-4 (1524 on the table: the Amiga's 381 times 4): 128
        // units a tick.
        {"Amiga tone portamento", {note_cell(C4, 1), note_cell(D4, 0, 0x3, 0x20)}, PERIOD,
         {1712, 1712, 1712, 1712, 1712, 1712, 1712, 1584, 1524, 1524, 1524, 1524}, amiga},
        // Finetuned Amiga periods are the Amiga's finetune rows (C-0's octave
        // times 32, shifted by the octave), not the exact roots: 37 plays as
        // 32 (row 2), C-4 844 x 32 >> 4 = 1688 (not 1687); -93 as -96 (row
        // -6), A-3 532 x 32 >> 3 = 2128 (not 2126).
        {"Amiga finetune rows", {note_cell(C4, 1), note_cell(C4 - 3, 2)}, PERIOD,
         {1688, 1688, 1688, 1688, 1688, 1688, 2128},
         [](XmSong& xm) {
             amiga(xm);
             xm.instruments[0].samples[0].finetune = 37;
             xm.instruments[1].samples[0].finetune = -93;
         }},
        // 24 lies halfway between rows 1 and 2: D-4 (757 + 752) x 16 >> 4 =
        // 1509 (not 1508); row 1's E is 675 (the Amiga's row has 674):
        // 675 x 32 >> 4 = 1350.
        {"Amiga finetune between rows", {note_cell(D4, 1), note_cell(C4 + 4, 2)}, PERIOD,
         {1509, 1509, 1509, 1509, 1509, 1509, 1350},
         [](XmSong& xm) {
             amiga(xm);
             xm.instruments[0].samples[0].finetune = 24;
             xm.instruments[1].samples[0].finetune = 16;
         }},
        // 120, halfway past row 7: C-4 meets C#'s row 0, (814 + 808) x 16 >>
        // 4 = 1622; B stays on its row 7, 431 x 32 >> 3 = 1724 for B-3 (not
        // the exact 1718).
        {"Amiga finetune past row 7", {note_cell(C4, 1), note_cell(C4 - 1, 1)}, PERIOD,
         {1622, 1622, 1622, 1622, 1622, 1622, 1724},
         [](XmSong& xm) {
             amiga(xm);
             xm.instruments[0].samples[0].finetune = 120;
         }},
        // Saved by ModPlug, the finetune as stored lies on the line between
        // two rows: 45 is 13/16 from row 2 to 3, C-4 (27008 - 192 x 13 / 16)
        // >> 4 = 1678 (not 1677); -107 is 5/16 from row -7 to -6, (28800 -
        // 60) >> 4 = 1796 (not 1797).
        {"ModPlug: Amiga finetune as stored", {note_cell(C4, 1), note_cell(C4, 2)}, PERIOD,
         {1678, 1678, 1678, 1678, 1678, 1678, 1796},
         [](XmSong& xm) {
             amiga(xm);
             modplug(xm);
             xm.instruments[0].samples[0].finetune = 45;
             xm.instruments[1].samples[0].finetune = -107;
         }},
        // E31: the period slides by 40 a tick underneath, what plays is the
        // nearest semitone: 4544, 4544, 4480, 4480 (offsets from 4568, 4528,
        // 4488, 4480).
        {"glissando", {note_cell(C4, 1, 0xE, 0x31), note_cell(D4, 0, 0x3, 0x0A)}, PERIOD_OFFSET,
         {0, 0, 0, 0, 0, 0, 0, 24, -16, 8, 0, 0}},
        // From 4480 by 24 a tick towards 4736: halfway between two notes
        // (4576) plays the lower one (4608, offset -32), and the next row's
        // first tick plays the semitone too (4600 on 4608: -8), not the
        // period slid to.
        {"glissando halfway and on the row's first tick",
         {note_cell(D4, 1, 0xE, 0x31), note_cell(C4 - 2, 0, 0x3, 0x06), effect_cell(0x3, 0)}, PERIOD_OFFSET,
         {0, 0, 0, 0, 0, 0, 0, 24, -16, 8, -32, -8, -8, 16}},
        // Instrument vibrato, depth 8 (full amount 2048), the pitch up first:
        // the wave at position rate, 2 x rate, ... times 2048 / 2^14, toward 0.
        {"auto-vibrato sine", {note_cell(C4, 1)}, PERIOD_OFFSET, {5, 8, 5, 0, -5, -8}, auto_vibrato(0, 0, 8, 32)},
        {"auto-vibrato square", {note_cell(C4, 1)}, PERIOD_OFFSET, {4, -4, -4, 4}, auto_vibrato(1, 0, 4, 64)},
        {"auto-vibrato ramp", {note_cell(C4, 1)}, PERIOD_OFFSET, {-2, -4, -6, 8, 6}, auto_vibrato(2, 0, 8, 32)},
        {"auto-vibrato mirrored ramp", {note_cell(C4, 1)}, PERIOD_OFFSET, {2, 4, 6, 8, -6},
         auto_vibrato(3, 0, 8, 32)},
        // Sweep 4: the amount grows by 2048 / 4 a tick up to the depth.
        {"auto-vibrato sweep", {note_cell(C4, 1)}, PERIOD_OFFSET, {2, 4, 6, 8, 8, 8}, auto_vibrato(1, 4, 8, 0)},
        // Sweep 12 (170 a tick) stops growing at the key-off on tick 6.
        {"auto-vibrato sweep stops at the key-off", {note_cell(C4, 1), note_cell(KEY_OFF_NOTE, 0)}, PERIOD_OFFSET,
         {0, 1, 1, 2, 3, 3, 3, 3}, auto_vibrato(1, 12, 8, 0)},
        // Sweep 3 does not divide depth 8's 2048: 682 a tick gives 682, 1364
        // and 2046 (offsets 2, 5, 7); the fourth step stops at 2048 (8), not
        // 2728 (10), and the depth stays there.
        {"auto-vibrato sweep stops at the depth", {note_cell(C4, 1)}, PERIOD_OFFSET, {2, 5, 7, 8, 8, 8},
         auto_vibrato(1, 3, 8, 0)},
        // Panning law: panning 0 is the left side; each side plays the square
        // root of its share, rounded (voice volume 48 x 765 / 512 = 71:
        // 71 x sqrt(1/2) = 50.2, and panning 255 leaves 71 / 16 = 4.4 on the
        // left and 70.9 on the right).
        {"panning law, left", {note_cell(C4, 1, 0x8, 0x00), effect_cell(0x8, 0x80), effect_cell(0x8, 0xFF)},
         LEFT_VOLUME, {71, 71, 71, 71, 71, 71, 50, 50, 50, 50, 50, 50, 4}},
        {"panning law, right", {note_cell(C4, 1, 0x8, 0x00), effect_cell(0x8, 0x80), effect_cell(0x8, 0xFF)},
         RIGHT_VOLUME, {0, 0, 0, 0, 0, 0, 50, 50, 50, 50, 50, 50, 71}},
        // The panning envelope at 64 moves panning 100 by (64 - 32) x 100 / 32.
        {"panning envelope", {note_cell(C4, 4)}, VOICE_PANNING, {200, 200},
         [](XmSong& xm) {
             XmInstrument panned = xm.instruments[0];
             panned.panning.points = {{0, 64}, {10, 64}};
             panned.panning.flags = ENVELOPE_ON;
             xm.instruments.push_back(panned);
         }},
        // Panning envelope (32, 64 at tick 2 held by the sustain, 0): a
        // key-off after the hold began leaves it at the sustain's 64 (panning
        // 100 + 100) for good, as the tracker's clock has run past the next
        // point.
        {"panning envelope sustain after a key-off", {note_cell(C4, 4), note_cell(KEY_OFF_NOTE, 0)}, VOICE_PANNING,
         {100, 150, 200, 200, 200, 200, 200, 200, 200, 200},
         [](XmSong& xm) {
             XmInstrument panned = xm.instruments[1];
             panned.panning.points = {{0, 32}, {2, 64}, {4, 0}};
             panned.panning.sustain = 1;
             panned.panning.flags = ENVELOPE_ON | ENVELOPE_SUSTAIN;
             xm.instruments.push_back(panned);
         }},
        // A key-off before the sustain is reached (tick 6, sustain at 8)
        // lets the walk pass it: 4 a tick up to 64, then down to 0.
        {"panning envelope released before its sustain", {note_cell(C4, 4), note_cell(KEY_OFF_NOTE, 0)},
         VOICE_PANNING, {100, 112, 125, 137, 150, 162, 175, 187, 200, 100, 0},
         [](XmSong& xm) {
             XmInstrument panned = xm.instruments[1];
             panned.panning.points = {{0, 32}, {8, 64}, {10, 0}};
             panned.panning.sustain = 1;
             panned.panning.flags = ENVELOPE_ON | ENVELOPE_SUSTAIN;
             xm.instruments.push_back(panned);
         }},
        // Above the middle the room is the distance to the right side: panning
        // 200 has 128 - (200 - 128) = 56, so 48 moves it by 16 x 56 / 32 = 28 to
        // 228 and 16 by -28 to 172 (the panning itself as room would give 255
        // and 100; the room in 32ths, 16 and -16).
        {"panning envelope above the middle, right", {note_cell(C4, 4)}, VOICE_PANNING, {228, 228},
         [](XmSong& xm) {
             XmInstrument panned = xm.instruments[0];
             panned.samples[0].panning = 200;
             panned.panning.points = {{0, 48}, {10, 48}};
             panned.panning.flags = ENVELOPE_ON;
             xm.instruments.push_back(panned);
         }},
        {"panning envelope above the middle, left", {note_cell(C4, 4)}, VOICE_PANNING, {172, 172},
         [](XmSong& xm) {
             XmInstrument panned = xm.instruments[0];
             panned.samples[0].panning = 200;
             panned.panning.points = {{0, 16}, {10, 16}};
             panned.panning.flags = ENVELOPE_ON;
             xm.instruments.push_back(panned);
         }},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmSong xm = fixture_song();
        if (c.setup) c.setup(xm);
        for (size_t r = 0; r < c.rows.size(); r++) cell_at(xm, 0, static_cast<int32_t>(r), 0) = c.rows[r];
        Song* song = start_complete(xm);
        ASSERT_NE(song, nullptr) << song_load_error();
        std::vector<int32_t> seen;
        for (size_t t = 0; t < c.expected.size(); t++) {
            song_tick(song);
            seen.push_back(field_of(channel_states[0], c.field));
        }
        EXPECT_EQ(seen, c.expected);
        song_free(song);
    }
}

// How long the volume ramps that each tick starts last, in frames: the
// song mixed tick by tick, the frames of each tick counted up to the last
// one whose mix differs from the first frame of the next tick (where the
// ramp has arrived). The fixture's sample holds one value throughout, so
// the mix moves only with the volume.
std::vector<int32_t> ramp_lengths(Song* song, size_t ticks) {
    std::vector<std::vector<float>> mixed;
    for (size_t t = 0; t <= ticks; t++) {
        song_tick(song);
        std::vector<float> floats(2 * static_cast<size_t>(song->samples_per_tick), 0.0f);
        mix_voices(floats.data(), song->samples_per_tick);
        mixed.push_back(floats);
    }
    std::vector<int32_t> lengths;
    for (size_t t = 0; t < ticks; t++) {
        const std::vector<float>& tick = mixed[t];
        const float* arrived = mixed[t + 1].data();
        int32_t length = 0;
        for (size_t i = 0; i < tick.size(); i += 2) {
            if (tick[i] != arrived[0] || tick[i + 1] != arrived[1]) length = static_cast<int32_t>(i / 2 + 1);
        }
        lengths.push_back(length);
    }
    return lengths;
}

// Saved with a blank tracker field ("Unknown"): the short ramps are 16
// frames rising and 42 falling at 44100 Hz, not FastTracker 2's 221.
void unknown_tracker(XmSong& xm) { xm.tracker = nullptr; }

// At 44100 Hz and tempo 125 a tick is 882 frames. A sounding voice slid to
// another sounding level moves over the whole tick; a note's start, a set
// volume or panning, a move of the global volume and a move from or to
// silence take a short ramp: 5 ms (221 frames) either way in a song saved
// by FastTracker 2, 0.363 ms rising (16) and 0.952 ms falling (42) in the
// others' songs and in a MOD. The default mode ramps everything over 128.
TEST(CompleteMode, VolumeRampsByWhatMovesTheVolume) {
    struct RampCase {
        const char* name;
        std::vector<XmCell> rows;
        std::vector<int32_t> expected;
        std::function<void(XmSong&)> setup = nullptr;
        int32_t mode = PLAY_COMPLETE;
    };
    const std::vector<RampCase> cases = {
        {"a note's start, then a volume slide", {note_cell(C4, 1, 0xA, 0x02)}, {221, 882, 882, 882, 882, 882, 0}},
        {"a volume set, then a panning set", {note_cell(C4, 1), effect_cell(0xC, 0x20), effect_cell(0x8, 0x20)},
         {221, 0, 0, 0, 0, 0, 221, 0, 0, 0, 0, 0, 221, 0}},
        {"the volume column's slide and fine slide", {note_cell(C4, 1, 0, 0, 0x62), note_cell(0, 0, 0, 0, 0x84)},
         {221, 882, 882, 882, 882, 882, 882, 0}},
        // EAx with the note: the note's start wins.
        {"EAx and EBx slide over their tick", {note_cell(C4, 1, 0xE, 0xA4), effect_cell(0xE, 0xB8)},
         {221, 0, 0, 0, 0, 0, 882, 0}},
        // The envelope falls 8 a tick to its sustain at 32 on tick 4.
        {"the volume envelope's steps", {note_cell(C4, 2)}, {221, 882, 882, 882, 882, 0, 0}},
        // The tremolo plays its wave's position 0 (no change) on the row's
        // first two ticks, then moves the volume on every tick.
        {"the tremolo", {note_cell(C4, 1), effect_cell(0x7, 0x48)}, {221, 0, 0, 0, 0, 0, 0, 0, 882, 882}},
        {"the panning slide", {note_cell(C4, 1), effect_cell(25, 0xF0)}, {221, 0, 0, 0, 0, 0, 0, 882, 882, 882}},
        {"a global volume slide", {note_cell(C4, 1, 17, 0x04)}, {221, 221, 221, 221, 221, 221, 0}},
        {"others' songs: a volume set falling, then rising",
         {note_cell(C4, 1), effect_cell(0xC, 0x20), effect_cell(0xC, 0x40)}, {16, 0, 0, 0, 0, 0, 42, 0, 0, 0, 0, 0, 16},
         unknown_tracker},
        {"others' songs: a slide to silence and back",
         {note_cell(C4, 1, 0xA, 0x04, 0x14), effect_cell(0xA, 0x40)}, {16, 42, 0, 0, 0, 0, 0, 16, 882, 882},
         unknown_tracker},
        // A panning set moves one side up and the other down: the rising
        // ramp, whichever side rises.
        {"others' songs: a panning set either way",
         {note_cell(C4, 1), effect_cell(0x8, 0xF0), effect_cell(0x8, 0x20)}, {16, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 16},
         unknown_tracker},
        // The old note falls on the partner voice while the new one rises.
        {"others' songs: a new note while the old one sounds", {note_cell(C4, 1), note_cell(C4, 1)},
         {16, 0, 0, 0, 0, 0, 42, 0}, unknown_tracker},
        {"the default mode", {note_cell(C4, 1), effect_cell(0xC, 0x20)}, {128, 0, 0, 0, 0, 0, 128, 0}, nullptr,
         PLAY_DEFAULT},
    };
    for (const RampCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmSong xm = fixture_song();
        if (c.setup) c.setup(xm);
        for (size_t r = 0; r < c.rows.size(); r++) cell_at(xm, 0, static_cast<int32_t>(r), 0) = c.rows[r];
        Song* song = load_xm(xm);
        ASSERT_NE(song, nullptr) << song_load_error();
        mixer_set_rate(44100);
        song_set_mode(song, c.mode);
        song_rewind(song);
        EXPECT_EQ(ramp_lengths(song, c.expected.size()), c.expected);
        song_free(song);
    }
}

// A MOD: ProTracker's volume slides take the short ramps as its sets do;
// the tremolo moves over the tick.
TEST(CompleteMode, ProTrackerSlidesTheVolumeAsItSetsIt) {
    ModSong mod;
    mod.patterns.resize(1);
    mod.patterns[0].cells.resize(64 * 4);
    mod.samples.push_back(mod_sample(std::vector<int8_t>(64, 20), true, 48));
    mod.patterns[0].cells[0] = ModCell{mod_period("C-2"), 1, 0xA, 0x02};
    mod.patterns[0].cells[4] = ModCell{0, 0, 0xE, 0xA4};
    mod.patterns[0].cells[8] = ModCell{0, 0, 0x7, 0x48};
    Song* song = load_bytes(mod_bytes(mod));
    ASSERT_NE(song, nullptr) << song_load_error();
    mixer_set_rate(44100);
    song_rewind(song);
    // The tremolo from the row's second tick, at its wave's position 0 (no
    // change) there.
    EXPECT_EQ(ramp_lengths(song, 16),
              (std::vector<int32_t>{16, 42, 42, 42, 42, 42, 16, 0, 0, 0, 0, 0, 0, 0, 882, 882}));
    song_free(song);
}

// One position case: cells (row, channel, effect, parameter; rows from 64
// on are pattern 1's) and the row each row-time (six ticks) plays, as
// order * 100 + row.
struct PositionCell {
    int32_t row, channel;
    uint8_t effect, param;
};
struct PositionCase {
    const char* name;
    std::vector<PositionCell> cells;
    std::vector<int32_t> expected;
};

// A slide down wraps the period round in 16 bits: at speed 31, 2FF from
// C-0 (7680) slides 30 times in the first row and on from the second tick of
// the next: 7680 + 56 x 1020 = 64800 on the 56th slide, 65820 - 65536 = 284
// on the 57th.
TEST(CompleteMode, PeriodWrapsInSixteenBits) {
    XmSong xm = fixture_song();
    xm.speed = 31;
    cell_at(xm, 0, 0, 0) = note_cell(1, 1, 0x2, 0xFF);
    cell_at(xm, 0, 1, 0) = effect_cell(0x2, 0);
    Song* song = start_complete(xm);
    ASSERT_NE(song, nullptr) << song_load_error();
    std::vector<int32_t> seen;
    for (int32_t t = 0; t < 31 + 28; t++) {
        song_tick(song);
        seen.push_back(channel_states[0].period);
    }
    EXPECT_EQ(seen[30], 7680 + 30 * 1020);
    EXPECT_EQ(seen[31], 7680 + 30 * 1020);
    EXPECT_EQ(seen[57], 64800);
    EXPECT_EQ(seen[58], 284);
    song_free(song);
}

TEST(CompleteMode, SongPosition) {
    const std::vector<PositionCase> cases = {
        {"pattern break, decimal", {{0, 0, 0xD, 0x12}}, {0, 112, 113}},
        {"break beyond the pattern goes to row 0", {{0, 0, 0xD, 0x99}}, {0, 100, 101}},
        {"position jump", {{0, 0, 0xB, 0x01}}, {0, 100, 101}},
        {"jump then break on one row", {{0, 0, 0xB, 0x01}, {0, 1, 0xD, 0x05}}, {0, 105, 106}},
        // A jump in a channel after the break sets the break row back to 0.
        {"break then jump on one row", {{0, 0, 0xD, 0x05}, {0, 1, 0xB, 0x01}}, {0, 100, 101}},
        {"pattern loop", {{1, 0, 0xE, 0x60}, {3, 0, 0xE, 0x62}}, {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4}},
        // Played out, a loop starts over when the song comes back to it.
        {"pattern loop played again after a jump back",
         {{0, 0, 0xE, 0x60}, {1, 0, 0xE, 0x61}, {2, 0, 0xB, 0x00}}, {0, 1, 0, 1, 2, 0, 1, 0, 1, 2, 0}},
        // A loop's start carries over into the next pattern: its E61 without
        // an E60 goes back to row 3.
        {"loop start kept in the next pattern", {{3, 0, 0xE, 0x60}, {3, 1, 0xD, 0x00}, {64 + 5, 0, 0xE, 0x61}},
         {0, 1, 2, 3, 100, 101, 102, 103, 104, 105, 103, 104, 105, 106}},
        // Each channel's loop has its own start and count: the inner one
        // runs out within each pass of the outer one.
        {"nested pattern loops", {{0, 0, 0xE, 0x60}, {1, 1, 0xE, 0x60}, {2, 1, 0xE, 0x61}, {3, 0, 0xE, 0x61}},
         {0, 1, 2, 1, 2, 3, 0, 1, 2, 1, 2, 3, 4}},
        // B, D and E6x share one next row, the last on the row naming it;
        // a jump or break leaves the pattern all the same.
        {"loop and break on one row: the break's row", {{1, 0, 0xE, 0x60}, {3, 0, 0xE, 0x62}, {3, 1, 0xD, 0x05}},
         {0, 1, 2, 3, 105, 106}},
        {"break and loop on one row: the loop's start row", {{1, 1, 0xE, 0x60}, {3, 0, 0xD, 0x05}, {3, 1, 0xE, 0x62}},
         {0, 1, 2, 3, 101, 102}},
        {"loop and jump on one row", {{1, 0, 0xE, 0x60}, {3, 0, 0xE, 0x62}, {3, 1, 0xB, 0x01}}, {0, 1, 2, 3, 100, 101}},
        // A loop's end on a delayed row goes back to the row after the
        // loop's start.
        {"pattern loop with a pattern delay", {{1, 0, 0xE, 0x60}, {3, 0, 0xE, 0x61}, {3, 1, 0xE, 0xE1}},
         {0, 1, 2, 3, 3, 2, 3, 3, 4}},
        // EE2: the row plays three times.
        {"pattern delay", {{0, 0, 0xE, 0xE2}}, {0, 0, 0, 1, 2}},
        // Two on one row: the last in channel order counts (EE1: twice), not
        // the first (EE3 would play it four times).
        {"two pattern delays on one row", {{0, 0, 0xE, 0xE3}, {0, 1, 0xE, 0xE1}}, {0, 0, 1, 2}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmSong xm = fixture_song();
        for (const PositionCell& p : c.cells) {
            XmCell& cell = cell_at(xm, p.row / 64, p.row % 64, p.channel);
            cell.effect = p.effect;
            cell.param = p.param;
        }
        Song* song = start_complete(xm);
        ASSERT_NE(song, nullptr) << song_load_error();
        std::vector<int32_t> seen;
        for (size_t r = 0; r < c.expected.size(); r++) {
            song_tick(song); // tick 0 moves to the row
            seen.push_back(song->order * 100 + song->row);
            for (int32_t t = 1; t < 6; t++) song_tick(song);
        }
        EXPECT_EQ(seen, c.expected);
        song_free(song);
    }
}

// What the default mode leaves out past its own limits and complete mode
// plays: a note on channel 64 of 64, instrument 200 of 254, and the 20th
// sample of an instrument of 20. Each case's note is on row 0; after its
// tick the channel's voice holds the sample named, or nothing to play.
TEST(CompleteMode, PlaysTheChannelsInstrumentsAndSamplesTheDefaultModeLeavesOut) {
    struct Case {
        const char* what;
        uint16_t channels;
        int32_t channel;          // the note's, from 0
        uint8_t instrument;       // in the cell
        int32_t instruments;      // in the song
        int32_t samples;          // of the instrument played
        int32_t slot;             // the keymap's slot for C4
    } cases[] = {
        {"channel 32 of 32", 32, 31, 1, 1, 1, 0},
        {"channel 33 of 33", 33, 32, 1, 1, 1, 0},
        {"channel 64 of 64", 64, 63, 1, 1, 1, 0},
        {"channel 127 of 127", 127, 126, 1, 1, 1, 0},
        {"instrument 128", 2, 0, 128, 128, 1, 0},
        {"instrument 129", 2, 0, 129, 129, 1, 0},
        {"instrument 200 of 254", 2, 0, 200, 254, 1, 0},
        {"sample 16 of 20", 2, 0, 1, 1, 20, 15},
        {"sample 17 of 20", 2, 0, 1, 1, 20, 16},
        {"sample 32 of 32", 2, 0, 1, 1, 32, 31},
    };
    for (const Case& c : cases) {
        XmSong xm = empty_song(c.channels);
        xm.instruments.resize(static_cast<size_t>(c.instruments));
        XmInstrument& played = xm.instruments[c.instrument - 1];
        for (int32_t k = 0; k < c.samples; k++) played.samples.push_back(xm_simple_instrument({k + 1, 0}).samples[0]);
        played.keymap[C4 - 1] = static_cast<uint8_t>(c.slot);
        cell_at(xm, 0, 0, c.channel) = note_cell(C4, c.instrument);
        Song* song = load_xm(xm);
        ASSERT_NE(song, nullptr) << c.what << ": " << song_load_error();
        const Sample* sample = song->instruments[c.instrument - 1].samples[c.slot];
        ASSERT_EQ(sample->data[0], (c.slot + 1) * 256) << c.what;
        bool in_default = c.channel < DEFAULT_MODE_CHANNELS && c.instrument <= DEFAULT_MODE_INSTRUMENTS &&
                          c.slot < DEFAULT_MODE_SAMPLES;
        mix_rate = 44100;
        for (int32_t mode : {PLAY_DEFAULT, PLAY_COMPLETE}) {
            song_set_mode(song, mode);
            song_rewind(song);
            song_tick(song);
            const Sample* heard = channel_states[c.channel].mix_channel->sample;
            if (mode == PLAY_COMPLETE || in_default) EXPECT_EQ(heard, sample) << c.what << ", mode " << mode;
            else EXPECT_TRUE(heard == nullptr || heard == &silent_sample) << c.what << ", mode " << mode;
        }
        song_free(song);
    }
}

TEST(CompleteMode, TheModeIsFixedWhenTheSongStarts) {
    XmSong xm = fixture_song();
    cell_at(xm, 0, 0, 0) = note_cell(C4, 1, 0xA, 0x02);
    Song* song = load_xm(xm);
    ASSERT_NE(song, nullptr) << song_load_error();
    mix_rate = 44100;
    song_rewind(song);
    EXPECT_EQ(song->mode, PLAY_DEFAULT);
    // Asked for during a playback, the mode waits for the next start.
    song_set_mode(song, PLAY_COMPLETE);
    for (int32_t t = 0; t < 2; t++) song_tick(song);
    EXPECT_EQ(channel_states[0].volume, 48); // the default mode ignores A
    song_rewind(song);
    EXPECT_EQ(song->mode, PLAY_COMPLETE);
    for (int32_t t = 0; t < 2; t++) song_tick(song);
    EXPECT_EQ(channel_states[0].volume, 46);
    song_set_mode(song, 7); // not a mode: the default
    song_rewind(song);
    EXPECT_EQ(song->mode, PLAY_DEFAULT);
    song_free(song);
}

// A header's speed and tempo beyond what an F can set: the default mode
// starts them as stored (a tempo under 1 at the lowest, 32), complete mode as
// the tracker does. 40000 is stored as 16 bits that read negative.
TEST(CompleteMode, TheHeadersSpeedAndTempoAtTheStart) {
    struct HeaderCase {
        uint16_t speed, bpm;
        int32_t default_speed, default_bpm, complete_speed, complete_bpm;
    };
    const HeaderCase cases[] = {
        {6, 125, 6, 125, 6, 125},     {0, 125, 0, 125, 6, 125},       {6, 0, 6, 32, 6, 125},
        {6, 16, 6, 16, 6, 32},        {6, 1000, 6, 1000, 6, 1000},    {6, 1001, 6, 1001, 6, 1000},
        {6, 40000, 6, 32, 6, 1000},   {31, 255, 31, 255, 31, 255},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + ", tempo " + std::to_string(c.bpm));
        XmSong xm = fixture_song();
        xm.speed = c.speed;
        xm.bpm = c.bpm;
        Song* song = load_xm(xm);
        ASSERT_NE(song, nullptr) << song_load_error();
        mix_rate = 44100;
        song_rewind(song);
        EXPECT_EQ(song->speed, c.default_speed);
        EXPECT_EQ(song->bpm, c.default_bpm);
        song_set_mode(song, PLAY_COMPLETE);
        song_rewind(song);
        EXPECT_EQ(song->speed, c.complete_speed);
        EXPECT_EQ(song->bpm, c.complete_bpm);
        EXPECT_EQ(song->samples_per_tick, 44100 * 5 / (2 * c.complete_bpm));
        song_free(song);
    }
}

// Songs that jump, break, loop and delay on every row still reach a row they
// have played (the song's loop) or stop at the limit; none runs on for ever.
struct EndlessCase {
    const char* name;
    std::function<void(XmSong&)> fill;
    bool loops; // reaches its loop before the limit
};

TEST(CompleteMode, PathologicalSongsStop) {
    const std::vector<EndlessCase> cases = {
        {"jump to itself", [](XmSong& xm) { cell_at(xm, 0, 0, 0) = effect_cell(0xB, 0x00); }, true},
        {"jump and break on every row",
         [](XmSong& xm) {
             for (int32_t p = 0; p < 2; p++) {
                 for (int32_t r = 0; r < 64; r++) {
                     cell_at(xm, p, r, 0) = effect_cell(0xB, static_cast<uint8_t>(1 - p));
                     cell_at(xm, p, r, 1) = effect_cell(0xD, static_cast<uint8_t>(r + 1));
                 }
             }
         },
         true},
        {"pattern delay on every row",
         [](XmSong& xm) {
             for (int32_t p = 0; p < 2; p++)
                 for (int32_t r = 0; r < 64; r++) cell_at(xm, p, r, 0) = effect_cell(0xE, 0xEF);
         },
         true},
        // Two channels' loops over the same rows keep starting each other
        // again: many passes, each of which is not the song looping.
        {"loops that restart each other",
         [](XmSong& xm) {
             cell_at(xm, 0, 0, 0) = effect_cell(0xE, 0x60);
             cell_at(xm, 0, 2, 0) = effect_cell(0xE, 0x6F);
             cell_at(xm, 0, 1, 1) = effect_cell(0xE, 0x6E);
         },
         true},
        {"speed 0 with a jump to itself",
         [](XmSong& xm) {
             cell_at(xm, 0, 0, 0) = effect_cell(0xF, 0x00);
             cell_at(xm, 0, 0, 1) = effect_cell(0xB, 0x00);
         },
         true},
    };
    headless_reset();
    use_resource_stream();
    ASSERT_TRUE(music_output_open(44100, 100));
    const int64_t limit = 44100LL * 60 * 20;
    for (const EndlessCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmSong xm = fixture_song();
        c.fill(xm);
        Song* song = load_xm(xm);
        ASSERT_NE(song, nullptr) << song_load_error();
        song_set_mode(song, PLAY_COMPLETE);
        int64_t frames = song_frames_until_loop(song, limit);
        EXPECT_GE(frames, 0);
        if (c.loops) {
            EXPECT_LT(frames, limit);
        }
        song_free(song);
    }
    music_output_close();
    headless_reset();
}

} // namespace
