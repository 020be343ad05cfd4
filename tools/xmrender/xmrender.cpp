// xmrender - renders an Extended Module to a 16-bit stereo WAV file with the
// intro's own music player.
//
// Usage: xmrender IN.xm OUT.wav [--rate HZ] [--seconds S | --loops N] [--jobs N] [--quiet] [--full]
//                 [--profile NAME] [--solo LIST] [--mute LIST] [--stems DIR]
//        xmrender --play IN.xm [--rate HZ] [--loops N] [--full] [--profile NAME] [--solo LIST] [--mute LIST]
//        xmrender --check [--full] [--profile NAME] IN.xm
//
// The song is read from disk into memory and loaded from there, and rendered
// block by block by the same render (ticks, mix, conversion) that fills the
// intro's ring, with no wave device: each block goes into the file. Without --seconds the render ends where the song first
// goes back from its last order to its restart position, at most after 10
// minutes; the song is rendered once and the header, written first, gets its
// length afterwards (on a pipe, which cannot go back, the sequencer first runs
// alone through the song to find the loop). OUT "-" writes to standard
// output; a file is written under a temporary name and renamed, so it is
// complete or absent; a device or named pipe (/dev/null, a FIFO) is written
// in place and stays what it is.
//
// A file is rendered in parts by several processes at once (--jobs; by
// default one per processor, as many as give parts of 40 seconds at the
// least): each process starts its part at a block boundary, runs the song up
// to there through the sequencer and the voices without mixing, and writes
// its part at its place in the file. Every part is
// bit for bit what one process playing from the start gives, so the file is
// the same whatever the number of parts. Where processes cannot be started
// that way (Windows), the file is rendered in one process.
//
// --profile plays the song in the playback profile of that name, or in
// complete mode by the mix law of the kind of tracker named in place of the
// one of the tracker that saved it; --check names both at its top.
//
// --solo and --mute choose the channels mixed; the others play on unheard.
// --stems writes each channel's own sound beside the mix, in the same pass:
// the renderer takes each block's stems from the player as it takes the
// block itself. --play (tools/xmrender/play.cpp) plays on the system's sound
// device through the platform's wave device, as the intro does.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "music/music.h"
#include "tools/common/wav_file.h"
#include "tools/xmrender/output_file.h"
#include "tools/xmrender/play.h"
#include "tools/xmrender/render_parts.h"
#include "tools/xmrender/system_wave.h"

static const int32_t DEFAULT_RATE = 44100;
static const int32_t LONGEST_SONG_SECONDS = 600;
static const int32_t MOST_JOBS = 16;
// A part shorter than this is not worth a process of its own; and without
// --jobs, where a new process costs about as much as mixing a few seconds,
// parts are at least AUTOMATIC_PART_SECONDS long.
static const int32_t SHORTEST_PART_SECONDS = 5;
static const int32_t AUTOMATIC_PART_SECONDS = 40;
// The ring a song plays from on the system's device: enough for the moments
// the player's loop does not get the processor.
static const int32_t PLAY_RING_MS = 500;
static const int32_t MOST_LOOPS = 100;
// The most frames a WAV file's 32-bit sizes can hold.
static const int64_t LONGEST_WAV_FRAMES = (0xFFFFFFFFll - 36) / WAV_FRAME_BYTES;

static void usage() {
    fprintf(stderr,
            "usage: xmrender IN.xm OUT.wav [--rate HZ] [--seconds S | --loops N] [--jobs N] [--quiet] [--full]\n"
            "                [--profile NAME] [--solo LIST] [--mute LIST] [--stems DIR]\n"
            "       xmrender --play IN.xm [--rate HZ] [--loops N] [--full] [--profile NAME] [--solo LIST] [--mute LIST]\n"
            "       xmrender --check [--full] [--profile NAME] IN.xm\n"
            "  renders IN.xm as 16-bit stereo WAV (OUT \"-\" for standard output);\n"
            "  IN.xm may be a MOD song too (found from its bytes), which plays in complete mode\n"
            "  --play        plays IN.xm on the sound device; in a terminal a status line,\n"
            "                Space pauses, Left and Right go one position back or forward,\n"
            "                q or Escape quits\n"
            "  --rate HZ     output rate, %d to %d (default %d)\n"
            "  --seconds S   length in seconds (default: until the song loops, at most %d)\n"
            "  --loops N     the song N times through its loop, 1 to %d (default 1)\n"
            "  --solo LIST   mixes only these channels: numbers from 1, commas, ranges (1,3,5-8)\n"
            "  --mute LIST   mixes every channel but these\n"
            "  --stems DIR   also writes each channel's own sound to DIR/01.wav, 02.wav, ...\n"
            "  --jobs N      processes rendering parts of a file at once, 1 to %d\n"
            "                (default: one per processor and %d seconds of the song;\n"
            "                1 for standard output and devices)\n"
            "  --quiet       no warning about what the player leaves out\n"
            "  --full        complete mode: the whole effect column, volume column,\n"
            "                envelopes and auto-vibrato as the format's tracker plays them\n"
            "  --profile NAME  plays in this profile: default, complete (as --full), or\n"
            "                complete mode by the mix law of a kind of tracker in place of\n"
            "                the one that saved the song; one of:\n"
            "                %s\n"
            "  --check       names the tracker that saved IN.xm and the profile, then lists\n"
            "                what IN.xm uses that the player does not play\n"
            "                (with --full: what even complete mode does not play);\n"
            "                exit status 0 when nothing, 3 when something\n",
            MIN_MIX_RATE, MAX_MIX_RATE, DEFAULT_RATE, LONGEST_SONG_SECONDS, MOST_LOOPS, MOST_JOBS,
            AUTOMATIC_PART_SECONDS, music_profile_names());
}

// ---------------------------------------------------------------------------
// The song file

// Reads the file at path whole into *data (calloc'd, *size bytes; a read that
// falls short leaves zeros, as reads past a stream's end give). Returns 0, or
// the errno that says why it cannot be read.
static int read_song_file(const char* path, uint8_t** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    FILE* file = fopen(path, "rb");
    if (!file) {
        // Windows refuses to open a folder with "permission denied"; say what it is.
        int failure = errno;
        struct stat status;
        return stat(path, &status) == 0 && S_ISDIR(status.st_mode) ? EISDIR : failure;
    }
    struct stat status;
    int failure = fstat(fileno(file), &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    int64_t length = -1;
    if (!failure) {
        if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
        if (length < 0 || length > INT32_MAX || fseek(file, 0, SEEK_SET) != 0) failure = length > INT32_MAX ? EFBIG : errno;
    }
    if (!failure) {
        *data = static_cast<uint8_t*>(calloc(length > 0 ? static_cast<size_t>(length) : 1, 1));
        if (!*data) failure = ENOMEM;
    }
    if (!failure) {
        *size = static_cast<size_t>(length);
        (void)!fread(*data, 1, *size, file);
    }
    fclose(file);
    return failure;
}

// ---------------------------------------------------------------------------
// Rendering

// Blocks gathered before one write (about 1.3 s, 226 KB at 44100 Hz): few
// calls into the system, and a buffer that stays within the processor's
// caches and takes few page faults to fill the first time (a short song's
// render felt the faults of one twice as large; one half as large makes the
// writes of a long song slower).
static const int32_t BLOCKS_PER_WRITE = 64;

// The stems' files: one per channel, each written under a temporary name and
// renamed once complete, as the mix is.
struct Stems {
    std::vector<FILE*> files;
    std::vector<std::string> paths;
    std::vector<std::string> temp_paths;
};

// Renders the song from block first_block on (0: its start) and writes it
// to out, up to limit frames or, with until_loop, to the song's first loop;
// with stems (one file per channel, the stems open in the player), each
// channel's stem to its file. Returns the frames rendered, -1 when the
// render cannot start; *written is false when a write failed.
static int64_t render(Song* song, int64_t first_block, int64_t limit, bool until_loop, FILE* out,
                      const std::vector<FILE*>* stems, bool* written) {
    *written = true;
    if (!song_render_start(song, first_block)) return -1;
    const int32_t block_length = music_block_length();
    const size_t pending_samples = static_cast<size_t>(block_length) * 2 * BLOCKS_PER_WRITE;
    // The mix's buffers are left unfilled: every block is rendered into them
    // before it is read or written, and a short song's render does not wait
    // for the zeroing. The stems' ones start silent.
    std::unique_ptr<float[]> floats(new float[static_cast<size_t>(block_length) * 2]);
    std::unique_ptr<int16_t[]> pending(new int16_t[pending_samples]);
    std::vector<std::unique_ptr<int16_t[]>> stem_pending;
    for (size_t c = 0; stems && c < stems->size(); c++) stem_pending.emplace_back(new int16_t[pending_samples]());
    size_t pending_frames = 0;
    auto write_pending = [&]() {
        *written = write_wav_samples(out, pending.get(), pending_frames);
        for (size_t c = 0; c < stem_pending.size() && *written; c++)
            *written = write_wav_samples((*stems)[c], stem_pending[c].get(), pending_frames);
        pending_frames = 0;
    };
    int64_t played = 0;
    for (int64_t block = 0; played < limit && *written; block++) {
        song_render_block(floats.get(), pending.get() + 2 * pending_frames);
        for (size_t c = 0; c < stem_pending.size(); c++)
            music_stem_block(static_cast<int32_t>(c), block, stem_pending[c].get() + 2 * pending_frames);
        // The loop is found while the block that holds it is rendered; what
        // lies beyond the end is not kept.
        int64_t end = limit;
        int64_t loop_frame = music_loop_frame();
        if (until_loop && loop_frame >= 0 && loop_frame < end) end = loop_frame;
        if (played >= end) break;
        int64_t frames = end - played < block_length ? end - played : block_length;
        pending_frames += static_cast<size_t>(frames);
        played += frames;
        if (played >= end) break;
        if (pending_frames + static_cast<size_t>(block_length) > pending_samples / 2) write_pending();
    }
    if (pending_frames && *written) write_pending();
    return played;
}

// Why a render in parts failed where errno does not tell; null otherwise.
static const char* part_failure = nullptr;

// One part after the first: frames first to first + count (first a whole
// number of blocks), written at their place in the file at path after the
// header.
struct Part {
    Song* song;
    int64_t first;
    int64_t count;
    const char* path;
    const char* shown_path;
    const std::vector<std::string>* stem_paths; // the stems' files, or null
};

// A part's own process: its own handle on the file, so its place in it is
// its own. Returns the process's exit status.
static int render_part(void* user) {
    const Part* part = static_cast<const Part*>(user);
    const char* failure = nullptr;
    int64_t place = WAV_HEADER_BYTES + part->first * WAV_FRAME_BYTES;
    FILE* file = fopen(part->path, "r+b");
    std::vector<FILE*> stems;
    bool opened = file && output_seek(file, place);
    for (size_t c = 0; part->stem_paths && c < part->stem_paths->size() && opened; c++) {
        stems.push_back(fopen((*part->stem_paths)[c].c_str(), "r+b"));
        opened = stems.back() && output_seek(stems.back(), place);
    }
    bool written = false;
    if (!opened) {
        failure = strerror(errno);
    } else if (render(part->song, part->first / music_block_length(), part->count, false, file,
                      part->stem_paths ? &stems : nullptr, &written) < 0) {
        failure = "playback cannot start";
    } else if (!written) {
        failure = strerror(errno);
    }
    for (FILE* stem : stems)
        if (stem && fclose(stem) != 0 && !failure) failure = strerror(errno);
    if (file && fclose(file) != 0 && !failure) failure = strerror(errno);
    if (failure) fprintf(stderr, "xmrender: %s: %s\n", part->shown_path, failure);
    song_free(part->song);
    return failure ? 1 : 0;
}

// Where each of parts parts of frames frames starts, at block boundaries;
// the last part ends at frames. A process starting at frame s first runs
// through s frames without mixing, which costs about a sixth of mixing
// them, so later parts are shorter and all take about as long.
static std::vector<int64_t> part_starts(int64_t frames, int32_t parts) {
    const double unmixed_cost = 1.0 / 6.0;
    double time = frames * unmixed_cost / (1.0 - std::pow(1.0 - unmixed_cost, parts));
    const int32_t block_length = music_block_length();
    std::vector<int64_t> starts;
    double start = 0;
    for (int32_t k = 0; k < parts; k++) {
        int64_t block_start = static_cast<int64_t>(start) / block_length * block_length;
        if (starts.empty() || block_start > starts.back()) starts.push_back(block_start);
        start += time - unmixed_cost * start;
    }
    starts.push_back(frames);
    return starts;
}

// Renders frames frames from the song's start into out (a regular file at
// path, the header already written) in up to jobs parts of at least
// shortest_seconds, the first in this process and the others in processes of
// their own. Returns the frames played, -1 when playback cannot start;
// *written is false when a write or a part failed.
static int64_t render_in_parts(Song* song, int32_t rate, int64_t frames, int32_t jobs, int32_t shortest_seconds,
                               FILE* out, const char* path, const char* shown_path, const Stems* stems,
                               bool* written) {
    int64_t shortest = static_cast<int64_t>(shortest_seconds) * rate;
    int32_t parts = static_cast<int32_t>(frames / shortest < jobs ? frames / shortest : jobs);
    const std::vector<FILE*>* stem_files = stems->files.empty() ? nullptr : &stems->files;
    if (parts < 2 || !PARTS_IN_PROCESSES) return render(song, 0, frames, false, out, stem_files, written);
    std::vector<int64_t> starts = part_starts(frames, parts);
    // What the parent has buffered is written before the children share the files.
    bool flushed = fflush(out) == 0;
    for (FILE* stem : stems->files) flushed = fflush(stem) == 0 && flushed;
    if (!flushed) {
        *written = false;
        return frames;
    }
    std::vector<int64_t> children;
    bool started = true;
    for (size_t k = 1; k + 1 < starts.size() && started; k++) {
        Part part = {song, starts[k], starts[k + 1] - starts[k], path, shown_path,
                     stem_files ? &stems->temp_paths : nullptr};
        int64_t child = part_process_start(render_part, &part);
        if (child < 0) started = false;
        else children.push_back(child);
    }
    int64_t played = started ? render(song, 0, starts[1], false, out, stem_files, written) : -1;
    int failure = errno;
    bool parts_ok = true;
    for (int64_t child : children) parts_ok = part_process_wait(child) && parts_ok;
    errno = failure;
    if (!started) {
        part_failure = "no process for a part of the render";
        *written = false;
        return frames;
    }
    if (played < 0) return -1;
    if (*written && !parts_ok) {
        // The part's own process has said why.
        part_failure = "a part of the render failed";
        *written = false;
    }
    return frames;
}

// ---------------------------------------------------------------------------
// Arguments

static bool parse_rate(const char* text, int32_t* rate) {
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (errno || end == text || *end || value < MIN_MIX_RATE || value > MAX_MIX_RATE) return false;
    *rate = static_cast<int32_t>(value);
    return true;
}

static bool parse_jobs(const char* text, int32_t* jobs) {
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (errno || end == text || *end || value < 1 || value > MOST_JOBS) return false;
    *jobs = static_cast<int32_t>(value);
    return true;
}

// One job per processor, at most MOST_JOBS; one where parts cannot run apart.
static int32_t default_jobs() {
    long processors = PARTS_IN_PROCESSES ? static_cast<long>(std::thread::hardware_concurrency()) : 1;
    if (processors < 1) return 1;
    return processors < MOST_JOBS ? static_cast<int32_t>(processors) : MOST_JOBS;
}

static bool parse_seconds(const char* text, double* seconds) {
    char* end = nullptr;
    errno = 0;
    double value = strtod(text, &end);
    if (errno || end == text || *end || !std::isfinite(value) || value <= 0) return false;
    *seconds = value;
    return true;
}

// A check's lines gathered for the render's warning, each indented.
static void gather_check_line(const char* line, void* lines) {
    *static_cast<std::string*>(lines) += std::string("  ") + line + "\n";
}

static const int CHECK_FOUND_STATUS = 3;
static const int USAGE_STATUS = 2;
static const int FAILURE_STATUS = 1;

// What the command line asks for.
struct Options {
    const char* in_path = nullptr;
    const char* out_path = nullptr;
    int32_t rate = DEFAULT_RATE;
    double seconds = 0; // 0: until the song loops
    int64_t limit = 0;  // frames at most
    int32_t jobs = 1;
    bool jobs_given = false;
    bool check = false;
    bool quiet = false;
    bool full = false; // complete mode
    const char* profile = nullptr; // --profile's name, checked when the song is loaded
    bool play = false;
    const char* solo = nullptr; // the lists as given
    const char* mute = nullptr;
    const char* stems_dir = nullptr;
    int32_t loops = 1;
    bool loops_given = false;
};

static bool parse_loops(const char* text, int32_t* loops) {
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (errno || end == text || *end || value < 1 || value > MOST_LOOPS) return false;
    *loops = static_cast<int32_t>(value);
    return true;
}

// Reads a number from 1 up at *text, moving past it; false (with *why) when
// there is none there.
static bool parse_channel(const char** text, int32_t channels, int32_t* channel, std::string* why) {
    const char* start = *text;
    const char* end = start;
    while (*end >= '0' && *end <= '9') end++;
    std::string item(start, static_cast<size_t>(end - start));
    if (item.empty()) {
        const char* stop = start;
        while (*stop && *stop != ',' && *stop != '-') stop++;
        std::string what(start, static_cast<size_t>(stop - start));
        *why = what.empty() ? "a channel number is missing" : "\"" + what + "\" is not a channel number";
        return false;
    }
    long value = item.size() > 3 ? 1000 : strtol(item.c_str(), nullptr, 10);
    if (value < 1) {
        *why = "channels are counted from 1";
        return false;
    }
    if (value > channels) {
        *why = "channel " + item + " is not in the song, which has " + std::to_string(channels) + " channel" +
               (channels == 1 ? "" : "s");
        return false;
    }
    *channel = static_cast<int32_t>(value);
    *text = end;
    return true;
}

// A list of channel numbers counted from 1, comma-separated, with ranges
// (1,3,5-8), into a set of channels counted from 0. False (with *why) when
// it is not such a list of the song's channels.
static bool parse_channel_list(const char* text, int32_t channels, ChannelSet* set, std::string* why) {
    *set = ChannelSet{};
    if (!*text) {
        *why = "it names no channel";
        return false;
    }
    const char* at = text;
    for (;;) {
        int32_t first = 0, last = 0;
        if (!parse_channel(&at, channels, &first, why)) return false;
        last = first;
        if (*at == '-') {
            at++;
            if (!parse_channel(&at, channels, &last, why)) return false;
            if (last < first) {
                *why = "the range " + std::to_string(first) + "-" + std::to_string(last) + " runs backwards";
                return false;
            }
        }
        for (int32_t c = first; c <= last; c++) channel_set_put(set, c - 1, true);
        if (!*at) return true;
        if (*at != ',') {
            *why = std::string("\"") + at + "\" is not a channel number";
            return false;
        }
        at++;
    }
}

// The channels --solo and --mute leave to be mixed; false after saying why
// a list is bad.
static bool channels_to_mix(const Options& options, int32_t channels, ChannelSet* mixed) {
    *mixed = MUSIC_ALL_CHANNELS;
    const char* lists[] = {options.solo, options.mute};
    const char* names[] = {"--solo", "--mute"};
    for (int k = 0; k < 2; k++) {
        if (!lists[k]) continue;
        ChannelSet listed;
        std::string why;
        if (!parse_channel_list(lists[k], channels, &listed, &why)) {
            fprintf(stderr, "xmrender: bad channel list \"%s\" for %s: %s\n", lists[k], names[k], why.c_str());
            return false;
        }
        for (int32_t c = 0; c < MAX_CHANNELS; c++)
            if (channel_set_has(listed, c) != (k == 0)) channel_set_put(mixed, c, false);
    }
    return true;
}

// Reads the command line into *options. Returns -1 when the render can go
// on, otherwise the exit status, after saying what is wrong.
static int parse_options(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--rate" && i + 1 < argc) {
            if (!parse_rate(argv[++i], &options->rate)) {
                fprintf(stderr, "xmrender: bad rate \"%s\"\n", argv[i]);
                usage();
                return USAGE_STATUS;
            }
        } else if (arg == "--seconds" && i + 1 < argc) {
            if (!parse_seconds(argv[++i], &options->seconds)) {
                fprintf(stderr, "xmrender: bad length \"%s\"\n", argv[i]);
                usage();
                return USAGE_STATUS;
            }
        } else if (arg == "--jobs" && i + 1 < argc) {
            if (!parse_jobs(argv[++i], &options->jobs)) {
                fprintf(stderr, "xmrender: bad number of jobs \"%s\"\n", argv[i]);
                usage();
                return USAGE_STATUS;
            }
            options->jobs_given = true;
        } else if (arg == "--check") {
            options->check = true;
        } else if (arg == "--quiet") {
            options->quiet = true;
        } else if (arg == "--full") {
            options->full = true;
        } else if (arg == "--profile" && i + 1 < argc) {
            options->profile = argv[++i];
        } else if (arg == "--play") {
            options->play = true;
        } else if (arg == "--solo" && i + 1 < argc) {
            options->solo = argv[++i];
        } else if (arg == "--mute" && i + 1 < argc) {
            options->mute = argv[++i];
        } else if (arg == "--stems" && i + 1 < argc) {
            options->stems_dir = argv[++i];
        } else if (arg == "--loops" && i + 1 < argc) {
            if (!parse_loops(argv[++i], &options->loops)) {
                fprintf(stderr, "xmrender: bad number of loops \"%s\"\n", argv[i]);
                usage();
                return USAGE_STATUS;
            }
            options->loops_given = true;
        } else if (arg.size() > 1 && arg[0] == '-' ) {
            usage();
            return USAGE_STATUS;
        } else if (!options->in_path) {
            options->in_path = argv[i];
        } else if (!options->out_path) {
            options->out_path = argv[i];
        } else {
            usage();
            return USAGE_STATUS;
        }
    }
    // The processors are counted only when --jobs does not give the number.
    if (!options->jobs_given) options->jobs = default_jobs();
    bool needs_out = !options->check && !options->play;
    if (!options->in_path || needs_out != (options->out_path != nullptr) || (options->check && options->play) ||
        (options->stems_dir && !needs_out)) {
        usage();
        return USAGE_STATUS;
    }
    if (options->loops_given && options->seconds > 0) {
        fprintf(stderr, "xmrender: --loops and --seconds do not go together\n");
        usage();
        return USAGE_STATUS;
    }
    // Every loop may last as long as a song that does not loop plays.
    options->limit = LONGEST_SONG_SECONDS * static_cast<int64_t>(options->rate) * options->loops;
    if (options->limit > LONGEST_WAV_FRAMES) options->limit = LONGEST_WAV_FRAMES;
    if (options->seconds > 0) {
        double frames = std::round(options->seconds * options->rate);
        if (frames < 1 || frames * WAV_FRAME_BYTES > 0xFFFFFFFFu - 36) {
            fprintf(stderr, "xmrender: %g seconds do not fit a WAV file\n", options->seconds);
            return USAGE_STATUS;
        }
        options->limit = static_cast<int64_t>(frames);
    }
    return -1;
}

// --play: the system's sound device, through the platform's wave device;
// false after saying why it cannot be had.
static bool system_device_held = false;

static bool open_system_device(int32_t rate) {
    const char* why = "";
    if (!system_wave_prepare(&why)) {
        fprintf(stderr, "xmrender: no sound device: %s\n", why);
        return false;
    }
    if (!music_output_open(rate, PLAY_RING_MS)) {
        fprintf(stderr, "xmrender: no sound device: %s\n", system_wave_open_failure());
        system_wave_release();
        return false;
    }
    system_device_held = true;
    return true;
}

static void close_system_device() {
    music_output_close();
    if (system_device_held) system_wave_release();
    system_device_held = false;
}

// Opens the player (the render, or with --play the device) and loads the
// song from the file; null after saying why not (the device is then closed
// again).
static Song* open_player(const Options& options) {
    // The output opens only once a stream is installed; the song itself is
    // read from memory.
    use_resource_stream();
    if (options.play && !open_system_device(options.rate)) return nullptr;
    if (!options.play && !music_render_open(options.rate)) {
        fprintf(stderr, "xmrender: the render cannot be opened at %d Hz\n", options.rate);
        return nullptr;
    }
    uint8_t* bytes = nullptr;
    size_t size = 0;
    int read_failure = read_song_file(options.in_path, &bytes, &size);
    Song* song = read_failure ? nullptr : song_load_from_memory(bytes, size);
    free(bytes);
    if (!song) {
        const char* why = read_failure ? strerror(read_failure) : song_load_error();
        fprintf(stderr, "xmrender: %s: %s\n", options.in_path, why);
        close_system_device();
    }
    return song;
}

static void close_player(Song* song) {
    song_free(song);
    close_system_device();
}

// The line that follows a default-mode list: how to hear all of it.
static const char* const HOW_TO_SWITCH =
    "complete mode plays all of it: xmrender --full; the intro plays such a song in complete mode unless its "
    "asset folder's resources.list says \"music-mode default\"";

// --check: the list goes to standard output, as it is what was asked for.
// Returns the exit status.
static int list_what_is_not_played(Song* song, const char* in_path, bool full) {
    if (full) song_set_mode(song, PLAY_COMPLETE);
    // A MOD plays in complete mode without asking.
    full = song->play_mode == PLAY_COMPLETE;
    // First who saved it and how it plays, in one line: a line break in the
    // tracker's name shows as \n.
    std::string tracker;
    for (const char* c = song->tracker_name; *c; c++) tracker += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    if (!song->tracker_name[0])
        printf("format: MOD; profile: %s\n", song_profile_name(song));
    else if (full)
        printf("tracker: %s; profile: %s, %s's mix law (%s)\n", tracker.c_str(), song_profile_name(song),
               song_law_tracker_name(song), song_mix_law_name(song));
    else
        printf("tracker: %s; profile: %s\n", tracker.c_str(), song_profile_name(song));
    int32_t found = song_check(song, [](const char* line, void*) { printf("%s\n", line); }, nullptr);
    // Complete mode is worth naming when it plays more of the song (it does
    // not mend a file cut short).
    int32_t left_in_full = 0;
    if (found && !full) {
        song_set_mode(song, PLAY_COMPLETE);
        left_in_full = song_check(song, [](const char*, void*) {}, nullptr);
    }
    if (!found) printf("%s plays as written%s\n", in_path, full ? " in complete mode" : "");
    else if (!full && left_in_full < found) printf("%s\n", HOW_TO_SWITCH);
    close_player(song);
    return found ? CHECK_FOUND_STATUS : 0;
}

static void warn_about_what_is_not_played(Song* song, const char* in_path) {
    std::string lines;
    if (song_check(song, gather_check_line, &lines))
        fprintf(stderr, "xmrender: warning: %s uses what this player does not play:\n%s  %s\n", in_path,
                lines.c_str(), HOW_TO_SWITCH);
}

// Where the WAV goes: standard output, a device or named pipe written in
// place, or a file written under a temporary name (temp_path) and renamed
// when complete.
struct Output {
    FILE* file = stdout;
    bool to_stdout = false;
    std::string temp_path;
};

// Opens the output for out_path; false after saying why not.
static bool open_output(const char* out_path, Output* out) {
    out->to_stdout = strcmp(out_path, "-") == 0;
    // A device or a named pipe is written in place, like standard output.
    bool in_place = !out->to_stdout && is_special_file(out_path);
    if (in_place) {
        out->file = fopen(out_path, "wb");
    } else if (!out->to_stdout) {
        out->file = output_create_temporary(out_path, &out->temp_path);
    } else if (!output_make_stdout_binary()) {
        fprintf(stderr, "xmrender: standard output cannot be switched to binary: %s\n", strerror(errno));
        return false;
    }
    if (!out->file) {
        fprintf(stderr, "xmrender: %s: %s\n", out_path, strerror(errno));
        return false;
    }
    return true;
}

// Opens a file for each of the song's channels in the stems' folder (made
// when missing), and the player's stems; false after saying why not.
static bool open_stems(const char* dir, int32_t channels, Stems* stems) {
    std::string why;
    if (!make_folder(dir, true, &why)) {
        fprintf(stderr, "xmrender: %s: %s\n", dir, why.c_str());
        return false;
    }
    for (int32_t c = 1; c <= channels; c++) {
        char name[16];
        snprintf(name, sizeof name, "%02d.wav", static_cast<int>(c));
        std::string path = std::string(dir) + "/" + name;
        std::string temp_path;
        FILE* file = output_create_temporary(path, &temp_path);
        if (!file) {
            fprintf(stderr, "xmrender: %s: %s\n", path.c_str(), strerror(errno));
            return false;
        }
        stems->files.push_back(file);
        stems->paths.push_back(path);
        stems->temp_paths.push_back(temp_path);
    }
    if (!music_stems_open(channels)) {
        fprintf(stderr, "xmrender: no memory for the stems\n");
        return false;
    }
    return true;
}

// Closes the stems' files; each takes its real name when ok and all went
// well, and is removed otherwise. Returns whether they are all complete,
// after saying what went wrong.
static bool finish_stems(Stems* stems, bool ok) {
    bool all = true;
    for (size_t c = 0; c < stems->files.size(); c++) {
        bool done = fflush(stems->files[c]) == 0;
        done = fclose(stems->files[c]) == 0 && done;
        std::string why = strerror(errno);
        if (ok && done && all) done = replace_file(stems->temp_paths[c], stems->paths[c], &why);
        if (ok && all && !done) fprintf(stderr, "xmrender: %s: %s\n", stems->paths[c].c_str(), why.c_str());
        all = all && done;
        if (!ok || !all) remove(stems->temp_paths[c].c_str());
    }
    stems->files.clear();
    music_stems_close();
    return all;
}

// Writes the header and the sound, and the stems' when there are any. The
// header holds the length. With --seconds it is known; otherwise the render
// runs until the song loops, and the header is written again afterwards
// where the output allows it. Where it does not (a pipe), the sequencer
// alone first runs through the song to find the loop, as it does for a file
// of our own rendered in parts, for the stems and for more than one loop.
// Returns the frames written, -1 when playback cannot start; *ok is false
// when a write failed.
static int64_t write_song(Song* song, const Options& options, const Output& out, const char* out_path,
                          const Stems& stems, bool* ok) {
    *ok = true;
    bool written = true;
    int64_t frames = options.limit;
    uint32_t rate = static_cast<uint32_t>(options.rate);
    bool in_parts = !out.temp_path.empty() && options.jobs > 1;
    bool found_first = in_parts || !stems.files.empty() || options.loops > 1;
    int64_t header_at = options.seconds > 0 || found_first ? -1 : output_rewritable_position(out.file);
    if (options.seconds <= 0 && header_at < 0)
        frames = song_walk_rows(song, options.loops, options.limit, nullptr, nullptr);
    const std::vector<FILE*>* stem_files = stems.files.empty() ? nullptr : &stems.files;
    if (frames >= 0) {
        // A new file of a length known now: its room is set aside at once.
        if (!out.temp_path.empty() && header_at < 0) output_reserve(out.file, WAV_HEADER_BYTES + frames * WAV_FRAME_BYTES);
        *ok = write_wav_header(out.file, rate, static_cast<uint32_t>(frames));
        for (FILE* stem : stems.files) *ok = *ok && write_wav_header(stem, rate, static_cast<uint32_t>(frames));
        if (*ok && in_parts) {
            int32_t shortest = options.jobs_given ? SHORTEST_PART_SECONDS : AUTOMATIC_PART_SECONDS;
            frames = render_in_parts(song, options.rate, frames, options.jobs, shortest, out.file, out.temp_path.c_str(),
                                     out_path, &stems, &written);
        } else if (*ok) {
            frames = render(song, 0, frames, header_at >= 0, out.file, stem_files, &written);
        }
    }
    if (frames < 0) return -1;
    *ok = *ok && written;
    if (*ok && header_at >= 0) {
        // Back to the header with the real length, then on to the end of the sound.
        int64_t end_at = header_at + WAV_HEADER_BYTES + frames * WAV_FRAME_BYTES;
        *ok = output_seek(out.file, header_at) && write_wav_header(out.file, rate, static_cast<uint32_t>(frames)) &&
              output_seek(out.file, end_at);
    }
    return frames;
}

// Flushes and closes the output; a file under its temporary name takes the
// real one only when complete, and replaces what had that name (which C's
// rename does not do everywhere). Returns the exit status, after saying
// what went wrong.
static int finish_output(Output* out, const char* out_path, bool ok) {
    ok = fflush(out->file) == 0 && ok;
    if (out->to_stdout) {
        if (ok) return 0;
        fprintf(stderr, "xmrender: cannot write to standard output: %s\n", strerror(errno));
        return FAILURE_STATUS;
    }
    ok = fclose(out->file) == 0 && ok;
    std::string why = part_failure ? part_failure : strerror(errno);
    if (ok && !out->temp_path.empty()) ok = replace_file(out->temp_path, out_path, &why);
    if (ok) return 0;
    fprintf(stderr, "xmrender: %s: %s\n", out_path, why.c_str());
    if (!out->temp_path.empty()) remove(out->temp_path.c_str());
    return FAILURE_STATUS;
}

int main(int argc, char** argv) {
    Options options;
    int status = parse_options(argc, argv, &options);
    if (status >= 0) return status;
    if (options.play && play_elsewhere(argv)) return FAILURE_STATUS;
    Song* song = open_player(options);
    if (!song) return FAILURE_STATUS;
    if (options.profile) {
        if (!song_set_profile(song, options.profile)) {
            fprintf(stderr, "xmrender: no profile \"%s\" (the profiles: %s)\n", options.profile,
                    music_profile_names());
            close_player(song);
            return USAGE_STATUS;
        }
        bool complete = song->play_mode == PLAY_COMPLETE;
        if (options.full && !complete) {
            fprintf(stderr, "xmrender: --full and --profile %s do not go together\n", options.profile);
            close_player(song);
            return USAGE_STATUS;
        }
        options.full = complete;
    }
    if (options.check) return list_what_is_not_played(song, options.in_path, options.full);
    ChannelSet mixed = MUSIC_ALL_CHANNELS;
    if (!channels_to_mix(options, song->channel_count, &mixed)) {
        close_player(song);
        return USAGE_STATUS;
    }
    music_mix_channels(mixed);
    if (options.full) song_set_mode(song, PLAY_COMPLETE);
    // The warning lists what the default mode leaves out.
    else if (!options.quiet) warn_about_what_is_not_played(song, options.in_path);
    if (options.play) {
        // With --seconds the length is what it says, however often the song loops.
        int32_t loops = options.seconds > 0 ? INT32_MAX : options.loops;
        status = play_song(song, options.rate, loops, options.limit);
        close_player(song);
        return status;
    }

    Output out;
    if (!open_output(options.out_path, &out)) {
        close_player(song);
        return FAILURE_STATUS;
    }
    Stems stems;
    if (options.stems_dir && !open_stems(options.stems_dir, song->channel_count, &stems)) {
        finish_stems(&stems, false);
        if (out.file != stdout) fclose(out.file);
        if (!out.temp_path.empty()) remove(out.temp_path.c_str());
        close_player(song);
        return FAILURE_STATUS;
    }
    bool ok = true;
    int64_t frames = write_song(song, options, out, options.out_path, stems, &ok);
    close_player(song);
    if (frames < 0) {
        fprintf(stderr, "xmrender: %s: playback cannot start\n", options.in_path);
        finish_stems(&stems, false);
        if (out.file != stdout) fclose(out.file);
        if (!out.temp_path.empty()) remove(out.temp_path.c_str());
        return FAILURE_STATUS;
    }
    // The stems are kept only with a complete mix, and the mix only with complete stems.
    bool stems_ok = finish_stems(&stems, ok);
    if (!stems_ok && ok) {
        if (out.file != stdout) fclose(out.file);
        if (!out.temp_path.empty()) remove(out.temp_path.c_str());
        return FAILURE_STATUS;
    }
    return finish_output(&out, options.out_path, ok);
}
