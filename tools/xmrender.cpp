// xmrender - renders an Extended Module to a 16-bit stereo WAV file with the
// intro's own music player.
//
// Usage: xmrender IN.xm OUT.wav [--rate HZ] [--seconds S]
//
// The song is read from disk through file-backed stream operations and
// played through the same output ring, block fill and conversion the intro
// uses, on the headless wave device: the device plays one block, the player
// mixes again the block the device has finished, and what the device played
// goes into the file. Without --seconds the render ends where the song first
// goes back from its last order to its restart position, at most after 10
// minutes; the song is rendered once and the header, written first, gets its
// length afterwards (on a pipe, which cannot go back, the sequencer first runs
// alone through the song to find the loop). OUT "-" writes to standard
// output; a file is written under a temporary name and renamed, so it is
// complete or absent; a device or named pipe (/dev/null, a FIFO) is written
// in place and stays what it is.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "music/music.h"
#include "tools/wav_file.h"
#include "platform/headless/headless.h"

static const int32_t DEFAULT_RATE = 44100;
static const int32_t LONGEST_SONG_SECONDS = 600;

static void usage() {
    fprintf(stderr,
            "usage: xmrender IN.xm OUT.wav [--rate HZ] [--seconds S]\n"
            "  renders IN.xm as 16-bit stereo WAV (OUT \"-\" for standard output)\n"
            "  --rate HZ     output rate, %d to %d (default %d)\n"
            "  --seconds S   length in seconds (default: until the song loops, at most %d)\n",
            MIN_MIX_RATE, MAX_MIX_RATE, DEFAULT_RATE, LONGEST_SONG_SECONDS);
}

// ---------------------------------------------------------------------------
// File-backed stream operations

struct FileStream {
    FILE* file;
    int64_t size;
};

static int open_errno = 0;

static void* file_open(const char* name) {
    FILE* file = fopen(name, "rb");
    if (!file) {
        open_errno = errno;
        return nullptr;
    }
    struct stat status;
    int failure = fstat(fileno(file), &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    if (failure) {
        open_errno = failure;
        fclose(file);
        return nullptr;
    }
    int64_t size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 0 || size > INT32_MAX || fseek(file, 0, SEEK_SET) != 0) {
        open_errno = size > INT32_MAX ? EFBIG : errno;
        fclose(file);
        return nullptr;
    }
    FileStream* stream = static_cast<FileStream*>(calloc(1, sizeof(FileStream)));
    if (!stream) {
        open_errno = ENOMEM;
        fclose(file);
        return nullptr;
    }
    stream->file = file;
    stream->size = size;
    return stream;
}

static void file_close(void* handle) {
    FileStream* stream = static_cast<FileStream*>(handle);
    fclose(stream->file);
    free(stream);
}

static void file_read(void* destination, int32_t byte_count, void* handle) {
    FileStream* stream = static_cast<FileStream*>(handle);
    if (byte_count > 0) (void)!fread(destination, 1, static_cast<size_t>(byte_count), stream->file);
}

static void file_seek(void* handle, int32_t offset, int32_t mode) {
    FileStream* stream = static_cast<FileStream*>(handle);
    int64_t position = ftell(stream->file);
    if (mode == SEEK_FROM_START) position = offset;
    else if (mode == SEEK_FROM_HERE) position += offset;
    else if (mode == SEEK_FROM_END) position = stream->size + offset;
    if (position > stream->size) position = stream->size;
    if (position < 0) position = 0;
    fseek(stream->file, static_cast<long>(position), SEEK_SET);
}

static int32_t file_tell(void* handle) {
    return static_cast<int32_t>(ftell(static_cast<FileStream*>(handle)->file));
}

// ---------------------------------------------------------------------------
// Rendering

// The frame at which the song first went back to its restart position, -1
// while it has not.
static int64_t loop_frame = -1;

static void render_tick(Song* song) {
    int32_t restarts = song->restart_count;
    song_tick(song);
    if (loop_frame < 0 && song->restart_count > restarts) loop_frame = static_cast<int64_t>(music_frames_mixed());
}

// Blocks gathered before one write.
static const int32_t BLOCKS_PER_WRITE = 32;

// Plays the song from its start on the headless device and writes what the
// device plays to out, up to limit frames or, with until_loop, to the song's
// first loop. Returns the frames played, -1 when playback cannot start;
// *written is false when a write failed.
static int64_t render(Song* song, int64_t limit, bool until_loop, FILE* out, bool* written) {
    *written = true;
    loop_frame = -1;
    song->tick_callback = render_tick;
    if (!song_play_without_thread(song)) return -1;
    uint32_t block_bytes = static_cast<uint32_t>(block_length) * WAV_FRAME_BYTES;
    std::vector<int16_t> pending(static_cast<size_t>(block_length) * 2 * BLOCKS_PER_WRITE);
    size_t pending_frames = 0;
    int64_t played = 0;
    for (;;) {
        int64_t end = limit;
        if (until_loop && loop_frame >= 0 && loop_frame < end) end = loop_frame;
        if (played >= end || !*written) break;
        // The device plays a whole block; what lies beyond the end is not kept.
        headless_wave_play(block_bytes, pending.data() + 2 * pending_frames);
        int64_t frames = end - played < block_length ? end - played : block_length;
        pending_frames += static_cast<size_t>(frames);
        played += frames;
        if (pending_frames + static_cast<size_t>(block_length) > pending.size() / 2 || played >= end) {
            *written = write_wav_samples(out, pending.data(), pending_frames);
            pending_frames = 0;
        }
        // The ring already holds everything up to the end once that is
        // mixed (the loop is found while mixing, long before it is played).
        if (static_cast<int64_t>(music_frames_mixed()) < end) mix_pending_blocks();
    }
    song_stop(song);
    return played;
}

// Where the header goes when the output can be written again after the sound
// (a regular file, written at a known place and not only appended to); -1
// when it cannot (a pipe, a terminal, a file opened for appending).
static off_t rewritable_header_offset(FILE* out) {
    int fd = fileno(out);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_APPEND)) return -1;
    return ftello(out);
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

static bool parse_seconds(const char* text, double* seconds) {
    char* end = nullptr;
    errno = 0;
    double value = strtod(text, &end);
    if (errno || end == text || *end || !std::isfinite(value) || value <= 0) return false;
    *seconds = value;
    return true;
}

int main(int argc, char** argv) {
    const char* in_path = nullptr;
    const char* out_path = nullptr;
    int32_t rate = DEFAULT_RATE;
    double seconds = 0;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--rate" && i + 1 < argc) {
            if (!parse_rate(argv[++i], &rate)) {
                fprintf(stderr, "xmrender: bad rate \"%s\"\n", argv[i]);
                usage();
                return 2;
            }
        } else if (arg == "--seconds" && i + 1 < argc) {
            if (!parse_seconds(argv[++i], &seconds)) {
                fprintf(stderr, "xmrender: bad length \"%s\"\n", argv[i]);
                usage();
                return 2;
            }
        } else if (arg.size() > 1 && arg[0] == '-' ) {
            usage();
            return 2;
        } else if (!in_path) {
            in_path = argv[i];
        } else if (!out_path) {
            out_path = argv[i];
        } else {
            usage();
            return 2;
        }
    }
    if (!in_path || !out_path) {
        usage();
        return 2;
    }
    int64_t limit = LONGEST_SONG_SECONDS * static_cast<int64_t>(rate);
    if (seconds > 0) {
        double frames = std::round(seconds * rate);
        if (frames < 1 || frames * WAV_FRAME_BYTES > 0xFFFFFFFFu - 36) {
            fprintf(stderr, "xmrender: %g seconds do not fit a WAV file\n", seconds);
            return 2;
        }
        limit = static_cast<int64_t>(frames);
    }

    set_stream_callbacks(file_open, file_close, file_read, file_seek, file_tell);
    if (!music_output_open(rate)) {
        fprintf(stderr, "xmrender: the wave output cannot be opened at %d Hz\n", rate);
        return 1;
    }
    open_errno = 0;
    Song* song = song_load(in_path, nullptr);
    if (!song) {
        const char* why = open_errno ? strerror(open_errno) : song_load_error();
        fprintf(stderr, "xmrender: %s: %s\n", in_path, why);
        music_output_close();
        return 1;
    }

    bool to_stdout = strcmp(out_path, "-") == 0;
    // A device or a named pipe is written in place, like standard output.
    bool in_place = !to_stdout && is_special_file(out_path);
    std::string temp_path;
    FILE* out = stdout;
    if (in_place) {
        out = fopen(out_path, "wb");
        if (!out) {
            fprintf(stderr, "xmrender: %s: %s\n", out_path, strerror(errno));
            song_free(song);
            music_output_close();
            return 1;
        }
    } else if (!to_stdout) {
        temp_path = std::string(out_path) + ".tmp-XXXXXX";
        int fd = mkstemp(temp_path.data());
        if (fd >= 0) {
            // The finished file gets the usual permissions, not the temporary file's.
            mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
        out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!out) {
            fprintf(stderr, "xmrender: %s: %s\n", out_path, strerror(errno));
            if (fd >= 0) {
                close(fd);
                remove(temp_path.c_str());
            }
            song_free(song);
            music_output_close();
            return 1;
        }
    }

    // The header holds the length. With --seconds it is known; otherwise the
    // render runs until the song loops, and the header is written again
    // afterwards where the output allows it. Where it does not (a pipe), the
    // sequencer alone first runs through the song to find the loop.
    bool ok = true;
    bool written = true;
    int64_t frames = limit;
    off_t header_at = seconds > 0 ? -1 : rewritable_header_offset(out);
    if (seconds <= 0 && header_at < 0) frames = song_frames_until_loop(song, limit);
    if (frames >= 0) {
        ok = write_wav_header(out, static_cast<uint32_t>(rate), static_cast<uint32_t>(frames));
        if (ok) frames = render(song, frames, header_at >= 0, out, &written);
    }
    if (frames < 0) {
        fprintf(stderr, "xmrender: %s: playback cannot start\n", in_path);
        song_free(song);
        music_output_close();
        if (out != stdout) fclose(out);
        if (!temp_path.empty()) remove(temp_path.c_str());
        return 1;
    }
    ok = ok && written;
    if (ok && header_at >= 0) {
        // Back to the header with the real length, then on to the end of the sound.
        off_t end_at = header_at + WAV_HEADER_BYTES + static_cast<off_t>(frames) * WAV_FRAME_BYTES;
        ok = fseeko(out, header_at, SEEK_SET) == 0 &&
             write_wav_header(out, static_cast<uint32_t>(rate), static_cast<uint32_t>(frames)) &&
             fseeko(out, end_at, SEEK_SET) == 0;
    }
    song_free(song);
    music_output_close();
    ok = fflush(out) == 0 && ok;
    if (!to_stdout) {
        ok = fclose(out) == 0 && ok;
        // A file under its temporary name takes the real one only when complete.
        if (!temp_path.empty()) ok = ok && rename(temp_path.c_str(), out_path) == 0;
        if (!ok) {
            fprintf(stderr, "xmrender: %s: %s\n", out_path, strerror(errno));
            if (!temp_path.empty()) remove(temp_path.c_str());
            return 1;
        }
    } else if (!ok) {
        fprintf(stderr, "xmrender: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}
