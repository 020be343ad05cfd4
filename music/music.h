// music.h - the music player: an Extended Module (XM) player that mixes in
// floating point and plays 16-bit stereo through the platform's looping wave
// device.
//
// One player per process; all of its state is module-level. The pieces, in
// the order a ring block flows through them:
//   stream.cpp     the five stream operations the loader reads through, and
//                  the resource stream over the embedded bytes
//   loader.cpp     song_load / song_free: the song model filled from a file
//   output.cpp     wave output, song_play / song_stop, the mixing step and
//                  the block fill (fill_block)
//   pcm.cpp        float_to_pcm16: the mixed floats into 16-bit samples
//   sequencer.cpp  song_tick: rows, ticks, effects and the volume column;
//                  the tempo (song_set_bpm) and the song's length up to its
//                  loop (song_frames_until_loop)
//   check.cpp      song_check: what a song uses that playback leaves out
//   channel.cpp    the per-track playing state (channel_states)
//   envelope.cpp   envelope_step: the panning envelope walk
//   voice.cpp      voice_update: channel state into mixer voice settings
//   mixer.cpp      mix_voices: the voices into the float buffer
//
// Calling order: set_stream_callbacks, music_output_open, song_load,
// song_play; at the end song_free (which stops the playback), then
// music_output_close.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Song stream

typedef void* (*StreamOpen)(const char* name);
typedef void (*StreamClose)(void* handle);
// Copies up to byte_count bytes to destination and advances the position.
typedef void (*StreamRead)(void* destination, int32_t byte_count, void* handle);
// mode 0: from the start, 1: from the current position, 2: from the end.
typedef void (*StreamSeek)(void* handle, int32_t offset, int32_t mode);
typedef int32_t (*StreamTell)(void* handle);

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

enum { SEEK_FROM_START = 0, SEEK_FROM_HERE = 1, SEEK_FROM_END = 2 };

// Installs the five operations; when any one is missing, none is installed.
void set_stream_callbacks(StreamOpen open, StreamClose close, StreamRead read, StreamSeek seek,
                          StreamTell tell);
// Installs the resource stream: songs are then loaded by the names of the
// embedded resources.
void use_resource_stream();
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

// ---------------------------------------------------------------------------
// Song model

enum { SONG_LINEAR_FREQUENCIES = 1 };
enum { NOTE_KEY_OFF = 255 };
enum { LOOP_NONE = 1, LOOP_FORWARD = 2, LOOP_PINGPONG = 4 };
enum { ENVELOPE_ON = 1, ENVELOPE_SUSTAIN = 2, ENVELOPE_LOOP = 4 };
// The lowest tempo the song's own tempo command sets (smaller values set the
// speed); a tempo below 1 becomes it.
static const int32_t LOWEST_TEMPO = 32;

// Limits the loader enforces; a file beyond them is refused.
enum {
    MAX_ORDERS = 256,
    MAX_CHANNELS = 32,
    MAX_PATTERNS = 256,
    MAX_ROWS = 256,
    MAX_INSTRUMENTS = 128,
    MAX_SAMPLES = 16,
    MAX_ENVELOPE_POINTS = 12,
};

struct PatternCell {
    uint8_t note; // 0 none, 1..96 notes, NOTE_KEY_OFF
    uint8_t instrument; // 0 none, 1..128
    uint8_t volume;
    uint8_t effect;
    uint8_t param;
};
static_assert(sizeof(PatternCell) == 5, "a cell is five bytes");

struct Pattern {
    int32_t rows;
    PatternCell* cells; // rows x channel_count, row by row
};

struct EnvelopePoint {
    uint16_t x; // tick position
    uint16_t y; // value 0..64
};

// Zeroed frames the loader leaves behind every sample's data: the mixer's
// vector loops read whole windows of frames and may reach into them.
static const int32_t SAMPLE_SPARE_FRAMES = 32;

struct Sample {
    int16_t* data; // length + SAMPLE_SPARE_FRAMES frames after it, one zero frame before it; null when length is 0
    uint32_t length;
    uint32_t loop_start;
    uint32_t loop_length; // loop_start + loop_length is the loop end (length without a loop)
    uint8_t volume;
    int8_t finetune;
    int32_t panning;
    uint8_t bits;
    uint8_t loop_mode;
    int8_t relative_note;
};

struct Instrument {
    int32_t sample_count;
    Sample* samples[MAX_SAMPLES]; // slots from sample_count up point to silent_sample
    uint8_t keymap[96];
    EnvelopePoint volume_envelope[MAX_ENVELOPE_POINTS]; // kept; playback does not apply it
    EnvelopePoint panning_envelope[MAX_ENVELOPE_POINTS];
    uint8_t volume_point_count, panning_point_count;
    uint8_t volume_sustain, volume_loop_start, volume_loop_end;
    uint8_t panning_sustain, panning_loop_start, panning_loop_end;
    uint8_t volume_envelope_flags, panning_envelope_flags;
    uint8_t vibrato_type, vibrato_sweep, vibrato_depth, vibrato_rate; // kept, unused
    uint16_t fadeout; // the file's value doubled
};

struct Song;
typedef void (*TickCallback)(Song* song);
// Supplies a sample's raw data in place of the stream: byte_count bytes into
// buffer; bits 8 or 16; both indices 0-based.
typedef void (*SampleReadCallback)(void* buffer, int32_t byte_count, int32_t bits,
                                   int32_t instrument_index, int32_t sample_index);

struct Song {
    Pattern* patterns;
    Instrument* instruments;
    int32_t samples_left_in_tick;
    int32_t samples_per_tick;
    int16_t song_length;
    int16_t restart_position;
    int16_t channel_count;
    int32_t used_pattern_count;
    int32_t pattern_slots;
    int16_t instrument_count;
    uint16_t flags;
    int16_t default_speed;
    int16_t default_bpm;
    uint8_t order_table[MAX_ORDERS];
    uint8_t initial_global_volume;
    int32_t global_volume;
    int32_t tick;
    int32_t speed;
    int32_t bpm;
    int32_t row;
    int32_t order;
    int32_t next_row;
    int32_t next_order;
    TickCallback tick_callback;
    SampleReadCallback sample_read_callback;
    // Times the song has gone from its last order back to restart_position.
    int32_t restart_count;
};

extern Sample silent_sample;
extern Instrument silent_instrument;

// Loads the module stored under name through the stream operations; null
// when it cannot be opened or read (song_load_error says why).
Song* song_load(const char* name, SampleReadCallback sample_read_callback);
// Loads the module held in size bytes at data; the bytes are needed only
// during the call. Null when it cannot be read (song_load_error says why).
Song* song_load_from_memory(const uint8_t* data, size_t size);
// Why the last song_load failed, one line; "" after a success.
const char* song_load_error();
bool read_module(Song* song, SongStream* stream);
// Stops the playback (whichever song plays) and frees the song.
bool song_free(Song* song);

// What the song uses that this player reads but does not play: effects and
// volume-column commands outside the played set (how often, and where first
// in play order) and instruments' volume envelopes and auto-vibrato. Each is
// one line handed to report; returns how many there were (0: the song plays
// as written).
typedef void (*SongCheckReport)(const char* line, void* user);
int32_t song_check(const Song* song, SongCheckReport report, void* user);

// ---------------------------------------------------------------------------
// Channel state

enum {
    UPDATE_FREQUENCY = 1,
    UPDATE_VOLUME = 2,
    UPDATE_PANNING = 4,
    UPDATE_TRIGGER = 8,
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
// Sequencer

void song_tick(Song* song);
void process_row(Song* song);
void process_tick(Song* song);
void apply_volume_column(ChannelState* channel, uint8_t volume);
void start_instrument(ChannelState* channel, const Sample* sample);
// Sets the tempo and with it the frames a tick lasts at the output's rate.
void song_set_bpm(Song* song, int32_t bpm);
// The song back at its start, its channels and the voices silent.
void song_rewind(Song* song);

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

// ---------------------------------------------------------------------------
// Voice update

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
// Adds every voice over frames stereo float frames starting at buffer.
void mix_voices(float* buffer, int32_t frames);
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

enum { MIN_MIX_RATE = 8000, MAX_MIX_RATE = 192000 };
// How much sound the ring holds ahead of the device, in milliseconds.
static const int32_t DEFAULT_BUFFER_MS = 1000;

extern int32_t mix_rate;
extern int32_t block_length;
extern int32_t buffer_ms;
extern int32_t ring_length;
extern int16_t* ring_samples;
extern float* mix_buffer;
extern Song* playing_song;

// Opens wave output at rate Hz (MIN_MIX_RATE..MAX_MIX_RATE) with a ring of
// buffer_ms milliseconds (20 at the least; a tool that plays the
// device itself needs only a few blocks); false when the stream operations
// are not installed or no device can be had.
bool music_output_open(int32_t rate, int32_t buffer_ms = DEFAULT_BUFFER_MS);
// Frames in one block of the ring; 0 before the output is opened.
int32_t music_block_length();
void music_output_close();
// Prefills the ring with the song's start, starts the device and the mixing
// step in the background. False when no song is given, the output is not
// open, or memory, the device or the background step cannot be had.
bool song_play(Song* song);
// The same without the background step: the caller moves the device on and calls
// mix_pending_blocks itself (the offline renderer does).
bool song_play_without_thread(Song* song);
// The same from block first_block of the song on (blocks of block_length
// frames from its start): the blocks before it run through the sequencer and
// the voices without being mixed, so every block from there on is bit for
// bit the one a play from the start gives. False also for a negative block.
bool song_play_from_block(Song* song, int64_t first_block);
bool song_stop(Song* song);
// Frames from the song's start until it first goes back from its last order
// to its restart position, at most limit; -1 without a song or an open
// output. Runs the sequencer alone, without mixing (a playing song is
// stopped) and leaves the song at its start.
int64_t song_frames_until_loop(Song* song, int64_t limit);
// Spins while the mixing step is inside a block.
void wait_while_mixing();
bool music_output_is_open();

// Blocks in the ring.
int32_t ring_block_count();
// The next block fill_block mixes.
int32_t ring_write_block();
// Reads the device position and mixes every block it has finished playing.
// The mixing step itself; returns the blocks mixed.
int32_t mix_pending_blocks();
// True when every block the device has finished playing has been mixed
// again (the mixing step has caught up with the device).
bool music_output_caught_up();
// Frames mixed since the song started playing; during a tick, the frame
// at which that tick begins.
uint64_t music_frames_mixed();
// The frame at which the playing song first went back from its last order
// to its restart position (counted like music_frames_mixed); -1 while it
// has not.
int64_t music_loop_frame();
// True from song_play until song_stop.
bool music_playing();

void fill_block();
void float_to_pcm16(int16_t* out, const float* in, int32_t frames);
