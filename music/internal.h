// internal.h - the music player's inside: the stream the loader reads
// through, the channel table and the sequencer, the envelope walk, the voice
// update, the mixer's voices and the output ring. Only music/ and its tests
// (and its benchmarks) include it; everything else calls music/music.h.
//
// Playback state has one writer: the thread that fills the ring (the caller
// of song_play during the prefill, the mixing step afterwards).
#pragma once

#include "music/music.h"

// The lowest tempo the song's own tempo command sets (smaller values set the
// speed); a tempo below 1 becomes it.
static const int32_t LOWEST_TEMPO = 32;

// Linear frequencies: the period of note 0, and how much less each semitone up is.
static const int32_t LINEAR_TOP_PERIOD = 7680;
static const int32_t PERIOD_PER_SEMITONE = 64;

// ---------------------------------------------------------------------------
// Song stream

struct StreamCallbacks {
    StreamOpen open;
    StreamClose close;
    StreamRead read;
    StreamSeek seek;
    StreamTell tell;
};

struct SongStream {
    void* handle;
    StreamCallbacks operations; // what the stream reads through
};

// The handle of the resource stream: the bytes of one embedded resource.
struct ResourceStream {
    int32_t size;
    int32_t position;
    const uint8_t* data;
};

bool stream_callbacks_installed();

SongStream* stream_open(const char* name);
// A stream over bytes in memory (the resource stream's reads and seeks over
// them), whatever operations are installed.
SongStream* stream_open_memory(const uint8_t* data, size_t size);
void stream_close(SongStream* stream);
void stream_read(void* destination, int32_t byte_count, SongStream* stream);
void stream_seek(SongStream* stream, int32_t offset, int32_t mode);
int32_t stream_tell(SongStream* stream);

// The resource stream: reads an embedded resource by name. A name without a
// resource opens as an empty stream.
void* resource_open(const char* name);
void resource_close(void* stream);
void resource_read(void* destination, int32_t byte_count, void* stream);
void resource_seek(void* stream, int32_t offset, int32_t mode);
int32_t resource_tell(void* stream);

// The loader's work once the stream is open.
bool read_module(Song* song, SongStream* stream);

// ---------------------------------------------------------------------------
// Channel state

enum {
    UPDATE_FREQUENCY = 1,
    UPDATE_VOLUME = 2,
    UPDATE_PANNING = 4,
    UPDATE_TRIGGER = 8,
    // Complete mode: the channel's own volume was set this tick (it ends
    // a tremor's silence); the voice update ignores it.
    UPDATE_VOLUME_SET = 0x10,
    UPDATE_REWIND = 0x20,
};

struct MixChannel;

struct ChannelState {
    uint8_t note;
    uint8_t update_flags;
    MixChannel* mix_channel;
    int32_t period;
    int32_t volume;
    int32_t panning;
    int32_t period_offset;
    int32_t key_volume;
    int32_t pan_tick;
    int32_t pan_point;
    int32_t pan_accumulator;
    int32_t pan_value;
    int32_t pan_slope;
    uint8_t pan_done;
    int32_t fadeout_volume;
    uint8_t key_off;
    uint8_t instrument;
    int32_t target_period;
    int32_t offset_memory;
};

extern ChannelState channel_states[MAX_CHANNELS];

// Zeroes the song's channels and links channel i to voice i.
void channel_states_reset(const Song* song);

// ---------------------------------------------------------------------------
// What both modes share of a cell and a pitch (cell.cpp)

// The effect column's numbers, as the format stores them (letters from G on
// are 16 and up).
enum {
    EFFECT_ARPEGGIO = 0x0,
    EFFECT_PORTAMENTO_UP = 0x1,
    EFFECT_PORTAMENTO_DOWN = 0x2,
    EFFECT_TONE_PORTAMENTO = 0x3,
    EFFECT_VIBRATO = 0x4,
    EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE = 0x5,
    EFFECT_VIBRATO_VOLUME_SLIDE = 0x6,
    EFFECT_TREMOLO = 0x7,
    EFFECT_SET_PANNING = 0x8,
    EFFECT_SAMPLE_OFFSET = 0x9,
    EFFECT_VOLUME_SLIDE = 0xA,
    EFFECT_POSITION_JUMP = 0xB,
    EFFECT_SET_VOLUME = 0xC,
    EFFECT_PATTERN_BREAK = 0xD,
    EFFECT_EXTENDED = 0xE,
    EFFECT_SPEED_TEMPO = 0xF,
    EFFECT_GLOBAL_VOLUME = 16,       // G
    EFFECT_GLOBAL_VOLUME_SLIDE = 17, // H
    EFFECT_KEY_OFF = 20,             // K
    EFFECT_ENVELOPE_POSITION = 21,   // L
    EFFECT_PANNING_SLIDE = 25,       // P
    EFFECT_MULTI_RETRIGGER = 27,     // R
    EFFECT_TREMOR = 29,              // T
    EFFECT_EXTRA_FINE_PORTAMENTO = 33, // X
};

// The extended effects: E's high nibble.
enum {
    EXTENDED_FINE_PORTAMENTO_UP = 0x1,
    EXTENDED_FINE_PORTAMENTO_DOWN = 0x2,
    EXTENDED_GLISSANDO = 0x3,
    EXTENDED_VIBRATO_WAVEFORM = 0x4,
    EXTENDED_SET_FINETUNE = 0x5,
    EXTENDED_PATTERN_LOOP = 0x6,
    EXTENDED_TREMOLO_WAVEFORM = 0x7,
    EXTENDED_RETRIGGER = 0x9,
    EXTENDED_FINE_VOLUME_UP = 0xA,
    EXTENDED_FINE_VOLUME_DOWN = 0xB,
    EXTENDED_NOTE_CUT = 0xC,
    EXTENDED_NOTE_DELAY = 0xD,
    EXTENDED_PATTERN_DELAY = 0xE,
};

// The volume column's commands, and the column decoded into one with its
// value (the volume for VOLUME_SET, the low nibble for the others).
enum {
    VOLUME_NONE,
    VOLUME_SET,             // 0x10-0x50
    VOLUME_SLIDE_DOWN,      // 6x
    VOLUME_SLIDE_UP,        // 7x
    VOLUME_FINE_DOWN,       // 8x
    VOLUME_FINE_UP,         // 9x
    VOLUME_VIBRATO_SPEED,   // Ax
    VOLUME_VIBRATO,         // Bx
    VOLUME_SET_PANNING,     // Cx
    VOLUME_PANNING_LEFT,    // Dx
    VOLUME_PANNING_RIGHT,   // Ex
    VOLUME_TONE_PORTAMENTO, // Fx
};

struct VolumeColumn {
    uint8_t command;
    uint8_t value;
};

// The rate the output mixes at, set when it opens: ticks and pitches are
// worked out in its frames.
extern int32_t mix_rate;

// Notes 1 to 96 start a note; 0 is none, 97 the key-off, the rest nothing.
bool is_note(uint8_t note);
// Tone portamento in the effect column (3 or 5): a note only sets the target.
bool is_tone_portamento(uint8_t effect);
bool linear_frequencies(const Song* song);
// A note's period (the note with the sample's relative note added) in the
// song's table: linear, or Amiga periods scaled by four.
int32_t note_period(const Song* song, int32_t real_note, int32_t finetune);
// Songs without linear frequencies: a note's period, and the period offset
// that raises a period by some semitones.
int32_t amiga_period(int32_t real_note, int32_t finetune);
int32_t amiga_offset(int32_t period, int32_t semitones);
// A period change of delta units as an offset: in the linear table a larger
// offset raises the pitch, for Amiga periods it lowers it.
int32_t period_shift(const Song* song, int32_t delta);
VolumeColumn volume_column(uint8_t volume);
// F's parameter: the speed below the lowest tempo, the tempo from it on.
void set_speed_or_tempo(Song* song, uint8_t param);
// Sets the tempo and with it the frames a tick lasts at the output's rate.
void song_set_bpm(Song* song, int32_t bpm);
// The channel's instrument and the sample its note selects (the silent ones
// for an instrument or note out of range).
void resolve_channel(const Song* song, const ChannelState* channel, const Instrument** instrument, Sample** sample);
// The cells of the row being played.
const PatternCell* current_row(const Song* song);
// An instrument in the cell: volume and panning from the sample, the key
// held, no fadeout, the panning envelope from its start.
void start_instrument(ChannelState* channel, const Sample* sample);
// The key held again, the fadeout full and the panning envelope from its
// start (a new instrument, or a delayed note starting its envelopes over).
void hold_key_again(ChannelState* channel);

// ---------------------------------------------------------------------------
// Sequencer: the song's start and the default mode (sequencer.cpp)

// The song's tick: the one of the mode chosen when the song started.
void song_tick(Song* song);
// One tick of a song playing in the default mode.
void default_tick(Song* song);
void process_row(Song* song);
void process_tick(Song* song);
void apply_volume_column(ChannelState* channel, uint8_t volume);
// The song back at its start, its channels and the voices silent, in the
// mode asked for: its tick and its mix law chosen here.
void song_rewind(Song* song);

// ---------------------------------------------------------------------------
// Complete mode (complete.cpp, complete_effects.cpp, complete_position.cpp,
// complete_envelopes.cpp)

// What complete mode keeps per channel beside ChannelState: the effects'
// memories, the vibrato, the pattern loop and the volume envelope walk.
struct CompleteChannel {
    uint8_t volume_slide;    // A, 5 and 6 share it
    uint8_t porta_up;        // 1
    uint8_t porta_down;      // 2
    uint8_t tone_porta;      // 3, 5 and the volume column's Fx
    uint8_t fine_porta_up;   // E1
    uint8_t fine_porta_down; // E2
    uint8_t fine_volume_up;  // EA
    uint8_t fine_volume_down; // EB
    uint8_t extra_fine_up;   // X1
    uint8_t extra_fine_down; // X2
    uint8_t panning_slide;   // P
    uint8_t global_slide;    // H
    uint8_t vibrato_speed;   // 4 and 6 (high nibble), volume column Ax
    uint8_t vibrato_depth;   // 4 and 6 (low nibble), volume column Bx
    uint8_t vibrato_position;
    uint8_t vibrato_waveform; // E4: bits 0-1 the wave, bit 2 no restart on a new note
    uint8_t tremolo_speed, tremolo_depth, tremolo_position; // 7
    uint8_t tremolo_waveform; // E7, as E4
    bool glissando;          // E3: tone portamento plays whole semitones
    int32_t finetune;        // the playing note's finetune (the sample's, or E5's)
    uint8_t auto_vibrato_position; // the instrument's vibrato: where on its wave
    int32_t auto_vibrato_amount;   // its depth now, depth x 256 at full
    int32_t auto_vibrato_sweep;    // what the sweep adds to the amount each tick
    int32_t tremolo_delta; // the tremolo's change of the volume played this tick
    uint8_t tremor;        // T: on ticks - 1 (high nibble), off ticks - 1 (low)
    uint8_t tremor_position; // ticks left of the tremor's phase, bit 7 set while on
    bool tremor_mute;      // the tremor silenced the channel (until its volume is set)
    uint8_t multi_retrigger; // R: volume change (high nibble), interval (low)
    uint8_t retrigger_count; // R's ticks counted since its last retrigger (or an instrument on its row)
    bool start_silent;     // the note's sample offset lies past its end
    // The sample of the last note struck and its instrument (null before
    // one): an instrument number without a note changes neither.
    Sample* played_sample;
    const Instrument* played_instrument;
    int32_t loop_row;        // E60
    int32_t loop_count;      // E6x passes left
    int32_t vol_tick, vol_point, vol_accumulator, vol_value, vol_slope;
    uint8_t vol_done;
};

// The song's position state complete mode adds: the pending jump, break
// and loop of the row, the pattern delay, and which rows have played since
// the last loop (so a jump back counts as the song looping).
struct CompleteSong {
    int32_t jump_order; // -1: no B on the row
    int32_t next_row;   // the row the last B, D or E6x of the row names
    bool leave_pattern; // a B or D on the row: the song goes to another order
    bool loop_back;     // an E6x on the row jumps back within the pattern
    int32_t delay_rows; // EE: repeats of the row still to play
    bool delay_set;     // an EE already counted on this row
    uint32_t visited[MAX_ORDERS * MAX_ROWS / 32];
};

extern CompleteChannel complete_channels[MAX_CHANNELS];
extern CompleteSong complete_song;

// complete.cpp: the mode's state cleared for the song's start, the speed
// and tempo it starts at, and one tick of a song playing in complete mode.
void complete_reset(const Song* song);
void complete_start_timing(Song* song);
void complete_tick(Song* song);

// complete_effects.cpp: one channel's tick (its cell on a row's first tick,
// the effects, the envelopes, the voice update).
void complete_channel_tick(Song* song, int32_t c, const PatternCell* cell, bool row_start);
// A channel's G or H on this tick (tick 0 of a row's first pass when
// row_start), run for every channel before their ticks.
void global_volume_effect(Song* song, CompleteChannel* cc, const PatternCell* cell, bool row_start);

// complete_position.cpp: where the song goes. The effects ask for a jump
// (B), a break (D), a loop (E6x) and a delay (EEx); the tick moves on.
void position_reset();
void position_jump(int32_t order);
void pattern_break(int32_t row);
void pattern_loop(const Song* song, CompleteChannel* cc, int32_t count);
void pattern_delay(int32_t rows);
// On a row's tick 0: true (and one repeat fewer) while a pattern delay
// plays the row again.
bool repeat_delayed_row();
// Moves to the pending position, counting a return to a played row as the
// song looping.
void enter_row(Song* song);
// Works out the position after the row and clears the row's requests.
void next_position(Song* song);

// complete_envelopes.cpp: the volume envelope, the fadeout and the
// instrument's vibrato.
bool has_volume_envelope(const Instrument* instrument);
void restart_volume_envelope(CompleteChannel* cc);
void start_auto_vibrato(CompleteChannel* cc, const Instrument* instrument);
void set_envelope_position(ChannelState* ch, CompleteChannel* cc, const Instrument* instrument, int32_t position);
void step_envelopes(ChannelState* ch, CompleteChannel* cc, const Instrument* instrument);
void auto_vibrato(const Song* song, ChannelState* ch, CompleteChannel* cc, const Instrument* instrument);

// ---------------------------------------------------------------------------
// Envelopes

// One envelope of an instrument as the walk reads it: its points, how many
// are in use, its flags (ENVELOPE_ON, ENVELOPE_SUSTAIN, ENVELOPE_LOOP) and
// its sustain and loop points (point indices).
struct Envelope {
    const EnvelopePoint* points;
    uint8_t point_count;
    uint8_t flags;
    uint8_t sustain;
    uint8_t loop_start;
    uint8_t loop_end;
    // Once the key is released, a loop whose end is the sustain point no
    // longer loops: the envelope goes on past it.
    bool release_leaves_sustain_loop = false;
};

// Where a channel keeps its walk along one envelope: the step reads and
// writes these fields of the channel in place (for the panning envelope
// pan_tick, pan_point, pan_accumulator, pan_value, pan_slope, pan_done).
struct EnvelopeWalk {
    int32_t* tick;        // the envelope clock
    int32_t* point;       // the point the clock heads for
    int32_t* accumulator; // the value in 16.16 fixed point
    int32_t* value;       // the value handed to the voice update
    int32_t* slope;       // change of accumulator per tick, 16.16
    uint8_t* done;        // the last point has been reached
};

// The instrument's panning envelope, and the channel's walk along it.
Envelope panning_envelope_of(const Instrument* instrument);
EnvelopeWalk panning_walk_of(ChannelState* channel);

// One tick of the walk; ORs update_flag into the channel's update_flags.
void envelope_step(ChannelState* channel, const Envelope& envelope, const EnvelopeWalk& walk, uint8_t update_flag);
// The panning envelope's tick, while it is on and not yet done.
void step_panning_envelope(ChannelState* channel, const Instrument* instrument);
// A released note's fadeout moves on by the instrument's fadeout.
void fade_out(ChannelState* channel, const Instrument* instrument);

// ---------------------------------------------------------------------------
// Voice update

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
};

extern const MixLaw DEFAULT_MIX_LAW;
extern const MixLaw COMPLETE_MIX_LAW;

// Reads the song's mix law (the default one while the song has none).
void voice_update(ChannelState* channel, Sample* sample, const Song* song);

// ---------------------------------------------------------------------------
// Mixer

// Channel i drives voice i or its partner i + 32 (a new note while the old
// one still sounds), so 64 voices are all there are to mix.
enum { MIXED_VOICES = 2 * MAX_CHANNELS };
enum { DIRECTION_FORWARD = 1, DIRECTION_BACKWARD = 2 };

struct MixChannel {
    int32_t index;
    int32_t volume;
    int32_t panning;
    int32_t start_offset;
    Sample* sample;
    int32_t left_volume;
    int32_t right_volume;
    int32_t position;
    uint32_t position_frac;
    uint32_t increment_frac;
    int32_t increment;
    int32_t direction;
    int32_t ramp_left_target;
    int32_t ramp_right_target;
    int32_t current_left;
    int32_t current_right;
    float ramp_left_step;
    float ramp_right_step;
    int32_t ramp_remaining;
};

extern MixChannel mix_channels[MIXED_VOICES];
extern int32_t ramp_length;
extern float ramp_step_scale;

// Sets the ramp constants from the mixing rate.
void mixer_set_rate(int32_t rate);
// Zeroes all voices, each keeping its own index and moving forward.
void mixer_reset_voices();
// The channels mixed: bit i for channel i (voices i and i + 32). The voices
// of a channel left out move on exactly as if mixed, unheard.
extern uint32_t mixed_channels;
// Adds every voice of the mixed channels over frames stereo float frames
// starting at buffer; with stems open, each also into its channel's stem.
void mix_voices(float* buffer, int32_t frames);
// Stems: float images of frames stereo frames for each of the first channels
// channels, laid out like the ring's. False when they cannot be had.
bool mixer_stems_open(int32_t channels, int32_t frames);
void mixer_stems_close();
// The block fill's start of a block: the mix's floats for it begin at
// block, which is ring_frame in the ring; the stems' floats there are
// cleared.
void mixer_stems_begin_block(const float* block, int32_t ring_frame, int32_t frames);
// Channel's stem floats from ring_frame on; null when it has none.
const float* mixer_stem_floats(int32_t channel, int32_t ring_frame);
// Moves every voice on by frames frames exactly as mix_voices would (the
// same positions, loop turns, stops and ramp states afterwards) without
// mixing them: a render can start partway into a song.
void advance_voices(int32_t frames);
// The mixer's frame loops use vectors of up to bits bits (128: the baseline
// instructions; 256 and 512 where the processor has them), with the same
// result bit for bit whatever the width. By default the widest there are.
// Returns the width used.
int32_t mixer_use_vectors(int32_t bits);

// ---------------------------------------------------------------------------
// Audio output and the mixing step

extern int32_t mix_rate;
extern int32_t block_length;
extern int32_t buffer_ms;
extern int32_t ring_length;
extern int16_t* ring_samples;
extern float* mix_buffer;
extern Song* playing_song;

// Test hook: the n-th allocation the output makes from now on (its ring or
// its float image) fails as if memory had run out; 0 lets them all succeed.
void music_fail_allocation(int32_t n);
// The allocations the output holds now.
int32_t music_output_allocations();

bool music_output_is_open();
// Spins while the mixing step is inside a block.
void wait_while_mixing();
// Blocks in the ring.
int32_t ring_block_count();
// The next block fill_block mixes.
int32_t ring_write_block();
// Mixes the block write_block and moves on to the next.
void fill_block();
// The mixed floats of frames stereo frames into 16-bit samples, rounded to
// the nearest integer (halfway cases to the even one) and clipped.
void float_to_pcm16(int16_t* out, const float* in, int32_t frames);
