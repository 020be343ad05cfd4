// music.h - the music player's public face: an Extended Module (XM) and MOD
// player that mixes in floating point and plays 16-bit stereo through the
// platform's looping wave device, or renders into buffers its caller gives.
// The intro, the tools and the tests call what is here; each room of the
// player has a header of its own for its records (music/stream.h,
// music/channel.h, ...), which only music/ and its tests include.
//
// One player per process; all of its state is module-level. The pieces, in
// the order a song and then a ring block flow through them (each calls only
// the ones below it):
//   stream.cpp     the five stream operations the loader reads through, the
//                  resource stream over the embedded bytes, and a stream over
//                  bytes in memory
//   loader.cpp     song_load / song_free: the song model filled from a file
//   mod_loader.cpp the same for a MOD song (found from its bytes)
//   check.cpp      song_check: what a song uses that its profile leaves out
//   output.cpp     the device: wave output and its ring, song_play /
//                  song_stop, and the mixing step, which asks the render for
//                  each block the device has played (fill_block)
//   channels.cpp   the channels mixed, the stems, the voices sounding
//   render.cpp     the render: a block into the caller's buffers, the song's
//                  ticks on their frames and the mix between them; the song's
//                  length and rows walked by the ticks alone
//   profile.cpp    the song's start (song_rewind: its playback profile
//                  chosen) and its tick (song_tick: the profile's)
//   profile_default.cpp, profile_complete.cpp, profile_protracker.cpp  the
//                  profiles: mix law, start timing, tick and the command
//                  table's column (ProTracker's: a MOD song's own table, its
//                  quirks and effects)
//   profile_trackers.cpp  the mix law (panning, master level) complete mode
//                  plays a song by, chosen by the tracker that saved it
//   tracker.cpp    tracker_of: the tracker that saved a song, from its bytes
//   xm_commands.cpp  the format's commands, and what each profile plays of
//                  them, side by side
//   sequencer.cpp  the default profile's rows and ticks (default_tick)
//   complete.cpp   complete_tick: the complete mode's order of work a tick
//   complete_effects.cpp  a channel's tick in complete mode: its cell, and
//                  the effects, one small function each
//   complete_position.cpp  jumps, breaks, pattern loops and delays
//   complete_envelopes.cpp  the volume envelope, fadeout and auto-vibrato
//   cell.cpp       what every profile shares of a cell and a pitch: notes,
//                  periods, the volume column, speed and tempo (song_set_bpm)
//   envelope.cpp   envelope_step: the panning envelope walk
//   channel.cpp    the per-track playing state (channel_states)
//   voice.cpp      voice_update: channel state into mixer voice settings
//   mixer.cpp      mix_voices: the voices into the float buffer
//   pcm.cpp        float_to_pcm16: the mixed floats into 16-bit samples
//
// Calling order: a stream (use_resource_stream, or set_stream_callbacks),
// music_output_open, song_load (or song_load_from_memory), song_play; at the
// end song_free (which stops the playback), then music_output_close. To
// render without a device: music_render_open in place of the output, then
// song_render_start and song_render_block.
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

enum { SEEK_FROM_START = 0, SEEK_FROM_HERE = 1, SEEK_FROM_END = 2 };

// Installs the five operations song_load reads through; when any one is
// missing, none is installed (and the output does not open).
void set_stream_callbacks(StreamOpen open, StreamClose close, StreamRead read, StreamSeek seek,
                          StreamTell tell);
// Installs the resource stream: songs are then loaded by the names of the
// embedded resources.
void use_resource_stream();

// ---------------------------------------------------------------------------
// Song model

enum { SONG_LINEAR_FREQUENCIES = 1 };
// The format a song was loaded from.
enum { SONG_FORMAT_XM = 0, SONG_FORMAT_MOD = 1 };
enum { NOTE_KEY_OFF = 255 };
enum { LOOP_NONE = 1, LOOP_FORWARD = 2, LOOP_PINGPONG = 4 };
enum { ENVELOPE_ON = 1, ENVELOPE_SUSTAIN = 2, ENVELOPE_LOOP = 4 };

// The song model's limits. A file with more orders, channels, patterns,
// rows or envelope points than these is refused; of more instruments only
// the first MAX_INSTRUMENTS are read (no cell can name another), and of an
// instrument's samples beyond MAX_SAMPLES only their place in the file is
// kept. MAX_CHANNELS is the size of the player's channel table, whatever
// the format: a loader of any format refuses a song of more channels.
enum {
    MAX_ORDERS = 256,
    MAX_CHANNELS = 127,
    MAX_PATTERNS = 256,
    MAX_ROWS = 256,
    MAX_INSTRUMENTS = 255,
    MAX_SAMPLES = 32,
    MAX_ENVELOPE_POINTS = 12,
};

// What the default mode plays of a song: its first 32 channels, instrument
// numbers up to 128 (a higher one in a cell is no instrument) and the first
// 16 samples of each instrument. It leaves the rest out (song_check names
// it); complete mode plays every channel, instrument and sample there is.
enum {
    DEFAULT_MODE_CHANNELS = 32,
    DEFAULT_MODE_INSTRUMENTS = 128,
    DEFAULT_MODE_SAMPLES = 16,
};

struct PatternCell {
    uint8_t note; // 0 none, 1..96 notes, NOTE_KEY_OFF
    uint8_t instrument; // 0 none, 1..254 (the file's 255 is none)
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
    EnvelopePoint volume_envelope[MAX_ENVELOPE_POINTS]; // applied in complete mode only
    EnvelopePoint panning_envelope[MAX_ENVELOPE_POINTS];
    uint8_t volume_point_count, panning_point_count;
    uint8_t volume_sustain, volume_loop_start, volume_loop_end;
    uint8_t panning_sustain, panning_loop_start, panning_loop_end;
    uint8_t volume_envelope_flags, panning_envelope_flags;
    uint8_t vibrato_type, vibrato_sweep, vibrato_depth, vibrato_rate; // auto-vibrato, played in complete mode
    uint16_t fadeout; // the file's value doubled
};

// How OpenMPT mixes a song it saved, as its chunks store it (its "mix
// levels"): the original mix (ModPlug Tracker's linear panning at a level
// set by the sample pre-amp and the channel count), the soft panning of an
// early 1.17 (each side at the full level from the far side up to the
// middle), and the linear and the square-root panning at a level set by the
// pre-amp alone.
enum {
    OPENMPT_MIX_NONE = 0,
    OPENMPT_MIX_ORIGINAL = 1,
    OPENMPT_MIX_SOFT_PANNING = 2,
    OPENMPT_MIX_LINEAR = 3,
    OPENMPT_MIX_ROOT = 4,
};
// The sample pre-amp of a song whose chunks store none.
enum { OPENMPT_DEFAULT_PREAMP = 48 };

struct Song;
struct MixLaw;
struct PlaybackProfile;
typedef void (*TickCallback)(Song* song);
// Supplies a sample's raw data in place of the stream: byte_count bytes into
// buffer; bits 8 or 16; both indices 0-based.
typedef void (*SampleReadCallback)(void* buffer, int32_t byte_count, int32_t bits,
                                   int32_t instrument_index, int32_t sample_index);

// A loaded song. The fields from samples_left_in_tick to samples_per_tick,
// and from global_volume on, are its playback state: the player writes them
// while the song plays, callers only read them.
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
    // Times the song has gone from its last order back to restart_position
    // (in complete mode: back to any row it had already played).
    int32_t restart_count;
    // The mode asked for (song_set_mode) and the one the playback runs in,
    // fixed when the song starts playing.
    int32_t play_mode;
    int32_t mode;
    // Chosen with the mode when the song starts: its playback profile (the
    // tick that song_tick runs), and the mix law, how the voices sound (the
    // profile's; in complete mode the one of the tracker that saved the
    // song; none: the default mode's).
    const PlaybackProfile* profile;
    const MixLaw* mix_law;
    // The tracker that saved the song, recognised from the file's bytes
    // when it loads (music/tracker.h): its kind (a TrackerKind), OpenMPT's
    // version (0xMMmmrrbb; 0 for the others) and its name as openmpt123
    // names it (UTF-8, cut to fit).
    int32_t tracker_kind;
    uint32_t tracker_version;
    char tracker_name[64];
    // The kind of tracker whose mix law complete mode plays: the song's own
    // unless song_set_profile names another.
    int32_t law_tracker_kind;
    // What a song saved by OpenMPT stores about its mix (its chunks, read
    // with the tracker), by which complete mode plays it: the mix levels
    // (OPENMPT_MIX_NONE for a song without OpenMPT's chunks; where they
    // store none, those of the tracker the file shows without them), the
    // sample pre-amp (48 where none is stored) and the global volume the song
    // starts at (1 to 256, 0 where none is stored); and the mix law they
    // make, which the song owns (null for OPENMPT_MIX_NONE).
    uint8_t openmpt_mix_levels;
    // And whether those chunks ask for the format's own play behaviour
    // (tracker.h); where they do not, the song plays by ModPlug Tracker's rules.
    bool openmpt_compatible_play;
    uint16_t openmpt_preamp;
    uint16_t openmpt_global_volume;
    MixLaw* openmpt_mix_law;
    // Bytes the song's own fields (pattern and instrument headers, sample
    // lengths) give that the file does not hold: a file cut short, whose
    // missing parts read as empty and its samples cut to what it holds. 0
    // for a whole file.
    int64_t bytes_missing;
    // SONG_FORMAT_XM or SONG_FORMAT_MOD: a MOD always plays the ProTracker
    // profile, whatever mode is asked for.
    uint8_t format;
};

extern Sample silent_sample;
extern Instrument silent_instrument;

// Playback modes. PLAY_DEFAULT plays the fixed set of effects the intro's
// own song needs; PLAY_COMPLETE plays the effect column, the volume column
// and the volume envelope the way the tracker that defined the format does.
enum { PLAY_DEFAULT = 0, PLAY_COMPLETE = 1 };
// Picks the mode the song's next playback (song_play*, or
// song_frames_until_loop) runs in; a playback under way keeps its own. A
// MOD song plays in complete mode (its trackers' own rules) whatever is
// asked.
void song_set_mode(Song* song, int32_t mode);

// Picks the profile the song's next playback runs in by its name: a
// playback profile ("default", or "complete", as song_set_mode picks them),
// or a kind of tracker ("fasttracker2", "openmpt", ...: complete mode with
// that tracker's mix law in place of the one of the tracker that saved the
// song). False, with nothing changed, for a name that is neither.
bool song_set_profile(Song* song, const char* name);
// The names song_set_profile takes, separated by ", ".
const char* music_profile_names();
// The name of the profile the song's next playback runs in ("default",
// "complete").
const char* song_profile_name(const Song* song);
// In complete mode: the kind of tracker whose mix law the song plays by
// ("openmpt"), and that law in words ("linear panning at 3/8").
const char* song_law_tracker_name(const Song* song);
const char* song_mix_law_name(const Song* song);

// Loads the module stored under name through the stream operations; null
// when it cannot be opened or read (song_load_error says why).
Song* song_load(const char* name, SampleReadCallback sample_read_callback);
// Loads the module held in size bytes at data; the bytes are needed only
// during the call. Null when it cannot be read (song_load_error says why).
Song* song_load_from_memory(const uint8_t* data, size_t size);
// Why the last song_load failed, one line; "" after a success.
const char* song_load_error();
// Stops the playback (whichever song plays) and frees the song.
bool song_free(Song* song);

// What the song uses that this player reads but does not play: effects and
// volume-column commands outside the played set (how often, and where first
// in play order) and instruments' volume envelopes and auto-vibrato, and in
// either mode the data a file cut short does not hold. Each is
// one line handed to report; returns how many there were (0: the song plays
// as written). For a song set to complete mode (song_set_mode), only what
// even that mode cannot play: effects the format does not have, and the
// missing data.
typedef void (*SongCheckReport)(const char* line, void* user);
int32_t song_check(const Song* song, SongCheckReport report, void* user);

// ---------------------------------------------------------------------------
// Output and playback

enum { MIN_MIX_RATE = 8000, MAX_MIX_RATE = 192000 };
// How much sound the ring holds ahead of the device, in milliseconds.
static const int32_t DEFAULT_BUFFER_MS = 1000;

// Opens wave output at rate Hz (MIN_MIX_RATE..MAX_MIX_RATE) with a ring of
// buffer_ms milliseconds (20 at the least; a tool that plays the device
// itself needs only a few blocks); false when the stream operations are not
// installed or no device can be had.
bool music_output_open(int32_t rate, int32_t buffer_ms = DEFAULT_BUFFER_MS);
void music_output_close();
// Frames in one block of the ring (and of the render); 0 before the output
// or the render is opened.
int32_t music_block_length();

// The render without a device: songs are rendered at rate Hz
// (MIN_MIX_RATE..MAX_MIX_RATE) into buffers the caller gives, with no wave
// device opened. Not while a song plays on the device. False for a rate out
// of range.
bool music_render_open(int32_t rate);
// Starts the song from block first_block on, as song_play_from_block does,
// for song_render_block. False without a song, for a negative block, or
// before the render (or the output) is opened.
bool song_render_start(Song* song, int64_t first_block);
// Renders the started song's next block: music_block_length() stereo frames
// mixed into floats (2 x that many, the caller's scratch) and converted
// into out (as many 16-bit pairs), bit for bit what the device's ring gets
// for that block. False before a song is started.
bool song_render_block(float* floats, int16_t* out);

// Prefills the ring with the song's start, starts the device and the mixing
// step in the background. False when no song is given, the output is not
// open, or memory, the device or the background step cannot be had.
bool song_play(Song* song);
// The same without the background step: the caller moves the device on and
// calls mix_pending_blocks itself (the offline renderer does).
bool song_play_without_thread(Song* song);
// The same from block first_block of the song on (blocks of
// music_block_length frames from its start): the blocks before it run
// through the sequencer and the voices without being mixed, so every block
// from there on is bit for bit the one a play from the start gives. False
// also for a negative block.
bool song_play_from_block(Song* song, int64_t first_block);
// Stops the playback, whichever song plays; false when no song is given.
bool song_stop(Song* song);
// True from song_play until song_stop.
bool music_playing();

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
// Frames from the song's start until it first goes back from its last order
// to its restart position, at most limit; -1 without a song or an open
// output (or render). Runs the sequencer alone, without mixing (a playing song is
// stopped) and leaves the song at its start.
int64_t song_frames_until_loop(Song* song, int64_t limit);

// ---------------------------------------------------------------------------
// Listening and stems (music/channels.cpp)

// A set of channels, counted from 0: channel i is bit i % 32 of bits[i / 32].
struct ChannelSet {
    uint32_t bits[(MAX_CHANNELS + 31) / 32];
};
// Every channel there can be.
static const ChannelSet MUSIC_ALL_CHANNELS = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
static_assert(sizeof(ChannelSet) == 4 * sizeof(uint32_t), "MUSIC_ALL_CHANNELS fills every word of a set");
inline bool channel_set_has(const ChannelSet& set, int32_t channel) {
    return channel >= 0 && channel < MAX_CHANNELS && (set.bits[channel / 32] >> (channel % 32) & 1);
}
// Puts channel into the set (in) or takes it out; a channel beyond
// MAX_CHANNELS changes nothing.
inline void channel_set_put(ChannelSet* set, int32_t channel, bool in) {
    if (channel < 0 || channel >= MAX_CHANNELS) return;
    uint32_t bit = 1u << (channel % 32);
    set->bits[channel / 32] = in ? set->bits[channel / 32] | bit : set->bits[channel / 32] & ~bit;
}
// Mixes only the channels of the set; the others play on unheard, so the
// song's timing and effects and the mixed channels' sound are exactly what
// they are with every channel. MUSIC_ALL_CHANNELS, the default, mixes all.
void music_mix_channels(const ChannelSet& mixed);
// Stems: while open, every block the player mixes is also mixed channel by
// channel, each of the first channels channels into a buffer of its own (a
// channel's stem is bit for bit what mixing that channel alone gives). Opens
// after music_output_open (stems for the whole ring) or music_render_open
// (for the block just rendered); false when neither is open, channels is
// not 1 to MAX_CHANNELS, or memory cannot be had.
bool music_stems_open(int32_t channels);
void music_stems_close();
// The 16-bit stereo samples of channel's stem in the block-th block since
// the playback started (one music_block_length of frames into out), for a
// block still in the ring: the one the device has just played, before it is
// mixed again (without the device: the block song_render_block rendered
// last). False when there is no such stem.
bool music_stem_block(int32_t channel, int64_t block, int16_t* out);
// Voices that sound now in the mixed channels.
int32_t music_voices_sounding();

// Runs the sequencer alone from the song's start, as song_frames_until_loop
// does (a playing song is stopped and left at its start), until the song has
// gone back from its last order to its restart position loops times, or for
// limit frames. Hands report (when given) the frame at which each row
// starts, the first at frame 0 included, with the song as it is there (its
// order, row, speed and tempo). Returns the frames run, -1 without a song or
// an open output (or render).
typedef void (*RowReport)(int64_t frame, const Song* song, void* user);
int64_t song_walk_rows(Song* song, int32_t loops, int64_t limit, RowReport report, void* user);
