// intro-capture - records the real intro, frame by frame, on the headless backend.
//
//   intro-capture --out DIR [--frames N] [--fps F] [--key FRAME:KEY]... [--ppm]
//                 [--escape-after-text] [--escape-after SECONDS] [--progress] [--count]
//                 [--video FILE.mp4 [--scale K] [--pad WxH] [--still FILE.png]
//                  [--gif FILE.gif]]
//
// It simulates a display refreshing at F Hz: the clock moves on 1000/F ms
// per vertical blank and the wave device by the sound of 1/F second, the
// fraction carried to the next blank, and the flips are paced to 60 a second
// as on a real display (below 60 Hz every blank shows a frame). So a capture
// at --fps 144 gives the frames of one at --fps 60 in the same time.
// Every flipped frame is written as DIR/frame-NNNNNN.png (320 x 240 RGB), or
// with --ppm as DIR/frame-NNNNNN.ppm (binary PPM, the same pixels), and what
// the device played as DIR/audio.wav. With --video, ffmpeg turns both into an
// H.264/AAC video at the frames' own rate (F, at most 60), scaled K times
// nearest-neighbour, and with --pad placed in the middle of a W x H frame,
// black around it (a 1080p video of the picture at 4x). The same arguments
// give the same bytes. A build without
// libpng (Windows) writes PPM frames only, and one that cannot run other
// programs makes no video. The title the intro gave its window goes to
// DIR/title.txt (UTF-8, one line), the mode it plays its song in (default or
// complete) to DIR/music-mode.txt.
//
// --escape-after-text presses Escape once every pair of the scroller's text
// has been shown and wiped; --escape-after S presses it S seconds in. Either
// way the capture ends with the intro, after the end picture. Then a first,
// quick run without frames or sound finds where the run ends (and where each
// pair stands whole), so that --progress can say every few seconds how many
// of the frames are done, in the capture and in ffmpeg's encoding; --count
// runs only that first run and says how many frames the run flips. --still
// writes a frame of the video as a PNG at its scale, without the padding:
// the first pair standing whole a third of the way to the Escape; --gif a
// looping GIF of the three seconds from there, 20 frames a second, at most
// twice the picture's size.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <chrono>

#include "intro/passes.h"
#include "platform/common/flip_pacing.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"
#include "tools/capture/capture_audio.h"
#include "tools/capture/capture_system.h"
#include "tools/capture/frame_png.h"
#include "tools/common/wav_file.h"

namespace {

struct KeyPress {
    uint32_t frame;
    uint32_t key;
};

struct Options {
    std::string out_dir;
    uint32_t frames = 0; // 0: until the intro ends
    uint32_t fps = 60;
    std::vector<KeyPress> keys;
    std::string video;
    uint32_t scale = 3;
    uint32_t pad_width = 0; // 0: the video is the scaled picture alone
    uint32_t pad_height = 0;
    bool ppm = false; // frames as PPM instead of PNG
    bool escape_after_text = false;
    uint32_t escape_after_seconds = 0; // 0: none
    bool progress = false;
    bool count = false; // only the first run: say how many frames the run flips
    std::string still; // a PNG of one frame of the video
    std::string gif;   // a short looping GIF
};

// The scroller's text picture holds 32 lines, shown two at a time.
const int32_t TEXT_PAIRS = 16;
// The GIF's length, in frames of the capture, and its rate.
const uint32_t GIF_FRAMES = 180;
const char GIF_RATE[] = "20";

const uint32_t SOUND_RATE = 44100;

void usage() {
    std::fprintf(stderr,
                 "usage: intro-capture --out DIR [--frames N] [--fps F] [--key FRAME:KEY]... [--ppm] "
                 "[--escape-after-text] [--escape-after SECONDS] [--progress] [--count] "
                 "[--video FILE.mp4 [--scale K] [--pad WxH] [--still FILE.png] [--gif FILE.gif]]\n"
                 "  KEY is one of escape, space, left, right, up, down; the key is pressed before FRAME.\n"
                 "  Without --frames the capture runs until the intro ends, which needs an escape key.\n"
                 "  --ppm writes the frames as binary PPM (frame-NNNNNN.ppm) instead of PNG.\n"
                 "  --pad WxH centres the scaled picture in a W x H video (even sides), black around it.\n"
                 "  --escape-after-text presses Escape once every text pair has shown; --escape-after S, S seconds in.\n"
                 "  --progress says every few seconds how many frames are done.\n"
                 "  --count writes nothing: it says how many frames the run flips and where its Escape falls.\n"
                 "  --still and --gif (with --video) write a PNG still and a short looping GIF of the run.\n");
}

bool parse_number(const char* text, uint32_t low, uint32_t high, uint32_t* value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || *end || text[0] == '-' || v < low || v > high) return false;
    *value = uint32_t(v);
    return true;
}

bool parse_key(const char* text, KeyPress* press) {
    const char* colon = std::strchr(text, ':');
    if (!colon) return false;
    std::string frame(text, colon);
    if (!parse_number(frame.c_str(), 0, 100000000, &press->frame)) return false;
    struct Name {
        const char* name;
        uint32_t code;
    };
    static const Name names[] = {{"escape", KEY_ESCAPE}, {"space", KEY_SPACE}, {"left", KEY_LEFT},
                                 {"right", KEY_RIGHT},   {"up", KEY_UP},       {"down", KEY_DOWN}};
    for (const Name& n : names)
        if (std::strcmp(colon + 1, n.name) == 0) {
            press->key = n.code;
            return true;
        }
    return false;
}

// WxH with even sides (the video's colour planes are half its size).
bool parse_size(const char* text, uint32_t* width, uint32_t* height) {
    const char* x = text ? std::strchr(text, 'x') : nullptr;
    if (!x) return false;
    std::string w(text, x);
    return parse_number(w.c_str(), 2, 7680, width) && parse_number(x + 1, 2, 4320, height) && *width % 2 == 0 &&
           *height % 2 == 0;
}

// Parses the arguments; false (after saying why) when they do not make sense.
bool parse_options(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--ppm" || arg == "--escape-after-text" || arg == "--progress" || arg == "--count") {
            (arg == "--ppm"        ? options->ppm
             : arg == "--progress" ? options->progress
             : arg == "--count"    ? options->count
                                   : options->escape_after_text) = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--out" && value) options->out_dir = value;
        else if (arg == "--frames" && value) ok = parse_number(value, 1, 10000000, &options->frames);
        else if (arg == "--fps" && value) ok = parse_number(value, 1, 1000, &options->fps);
        else if (arg == "--scale" && value) ok = parse_number(value, 1, 16, &options->scale);
        else if (arg == "--video" && value) options->video = value;
        else if (arg == "--pad" && value) ok = parse_size(value, &options->pad_width, &options->pad_height);
        else if (arg == "--escape-after" && value) ok = parse_number(value, 1, 100000, &options->escape_after_seconds);
        else if (arg == "--still" && value) options->still = value;
        else if (arg == "--gif" && value) options->gif = value;
        else if (arg == "--key" && value) {
            KeyPress press;
            ok = parse_key(value, &press);
            if (ok) options->keys.push_back(press);
            else std::fprintf(stderr, "intro-capture: bad key \"%s\": expected FRAME:KEY with KEY one of escape, space, left, right, up, down\n", value);
        } else {
            std::fprintf(stderr, "intro-capture: unknown or incomplete argument \"%s\"\n", arg.c_str());
            ok = false;
        }
        if (!ok) {
            if (arg != "--key") std::fprintf(stderr, "intro-capture: bad value for %s\n", arg.c_str());
            return false;
        }
        i++;
    }
    if (options->out_dir.empty() && !options->count) {
        std::fprintf(stderr, "intro-capture: --out DIR is required\n");
        return false;
    }
    if (!options->ppm && !PNG_FRAMES) {
        std::fprintf(stderr, "intro-capture: this build writes no PNG frames (it has no libpng); use --ppm\n");
        return false;
    }
    if (options->pad_width && (options->pad_width < 320 * options->scale || options->pad_height < 240 * options->scale)) {
        std::fprintf(stderr, "intro-capture: --pad %ux%u is smaller than the picture at --scale %u (%ux%u)\n",
                     options->pad_width, options->pad_height, options->scale, 320 * options->scale, 240 * options->scale);
        return false;
    }
    if ((!options->still.empty() || !options->gif.empty()) && options->video.empty()) {
        std::fprintf(stderr, "intro-capture: --still and --gif come with a --video\n");
        return false;
    }
    bool has_escape = options->escape_after_text || options->escape_after_seconds;
    for (const KeyPress& press : options->keys) has_escape |= press.key == KEY_ESCAPE;
    if (!options->frames && !has_escape) {
        std::fprintf(stderr, "intro-capture: without --frames the intro only ends after an escape key "
                             "(--key FRAME:escape, --escape-after-text or --escape-after SECONDS)\n");
        return false;
    }
    return true;
}

struct Capture {
    const Options* options;
    bool dry = false;       // the first run: no frames, no sound, it only finds the end
    uint32_t escape_at = 0; // flips before the text's Escape (0: not pressed yet)
    uint32_t total = 0;     // the frames the run will flip, 0 when not known
    std::vector<uint32_t> holds; // frames where a pair stands whole, its hold begun
    bool holding = false;
    std::string error;      // the first failure; the capture stops writing after it
    uint32_t frames_written = 0;
    uint64_t sound_frames = 0; // frames of sound played so far
    std::chrono::steady_clock::time_point said; // when the progress was last told
};

// Progress is told at most this often.
const std::chrono::seconds PROGRESS_EVERY(3);

// True (and the time noted) when the progress is due again.
bool progress_due(std::chrono::steady_clock::time_point* said) {
    auto now = std::chrono::steady_clock::now();
    if (now - *said < PROGRESS_EVERY) return false;
    *said = now;
    return true;
}

// Encodes one frame as a binary PPM (P6, 320 x 240, 8 bits per channel)
// into an open file.
bool encode_ppm(FILE* file, const uint32_t* pixels, int32_t row_bytes) {
    static const char HEADER[] = "P6\n320 240\n255\n";
    if (std::fwrite(HEADER, 1, sizeof HEADER - 1, file) != sizeof HEADER - 1) return false;
    std::vector<uint8_t> row(320 * 3);
    const int32_t pitch = row_bytes / 4;
    for (int y = 0; y < 240; y++) {
        frame_rgb_row(pixels, pitch, y, row.data());
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return false;
    }
    return true;
}

// Writes one frame as a PNG or PPM file: to a temporary name, then renamed
// (over a frame of an earlier capture, which C's rename does not replace
// everywhere).
bool write_frame(const std::string& path, bool ppm, const uint32_t* pixels, int32_t row_bytes, std::string* error) {
    std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    bool ok = ppm ? encode_ppm(file, pixels, row_bytes) : encode_png(file, pixels, row_bytes);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        *error = "cannot write " + temp + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        std::remove(temp.c_str());
        return false;
    }
    std::string why;
    if (!replace_file(temp, path, &why)) {
        *error = "cannot rename " + temp + " to " + path + ": " + why;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

void on_flip(const uint32_t* pixels, int32_t row_bytes, uint32_t flip_index, void* user) {
    Capture* capture = static_cast<Capture*>(user);
    const Options& options = *capture->options;
    if (capture->dry) {
        // Once the last pair is wiped (the next frame would start the text
        // over), Escape before the next frame.
        if (options.escape_after_text && !capture->escape_at && pair_counter == TEXT_PAIRS && !lines_measured) {
            capture->escape_at = flip_index + 1;
            headless_script({capture->escape_at, SCRIPT_KEY, KEY_ESCAPE});
        }
        const bool whole = lines_measured && text_lines[1].reveal >= text_lines[1].width && text_lines[0].erase == 0;
        if (whole && !capture->holding) capture->holds.push_back(flip_index);
        capture->holding = whole;
        capture->total = flip_index + 1;
        return;
    }
    // The sound up to the end of this frame's time on screen: from the
    // blank it was shown at, one blank on a slow display, else the 1/60 s
    // the flips are paced to. A fraction of a sound frame waits for the next.
    const uint64_t shown = flip_pacing_rate(options.fps); // frames a second
    const uint64_t blank = headless_blank_count() - 1;
    uint64_t due = (blank * shown + options.fps) * SOUND_RATE / (uint64_t(options.fps) * shown);
    capture_audio_advance(uint32_t(due - capture->sound_frames) * 4);
    capture->sound_frames = due;

    if (!capture->error.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06u.%s", flip_index, options.ppm ? "ppm" : "png");
    if (write_frame(options.out_dir + name, options.ppm, pixels, row_bytes, &capture->error)) capture->frames_written++;
    if (options.progress && progress_due(&capture->said)) {
        if (capture->total)
            std::printf("intro-capture: %u of %u frames captured\n", capture->frames_written, capture->total);
        else
            std::printf("intro-capture: %u frames captured\n", capture->frames_written);
        std::fflush(stdout);
    }
}

// A line of text (the window's title, the song's mode), written whole or not at all.
bool write_title(const std::string& path, const std::string& title, std::string* error) {
    std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    bool ok = file && std::fprintf(file, "%s\n", title.c_str()) >= 0;
    ok = file && std::fclose(file) == 0 && ok;
    std::string why;
    if (ok) ok = replace_file(temp, path, &why);
    if (!ok) {
        *error = "cannot write " + path;
        std::remove(temp.c_str());
    }
    return ok;
}

// What ffmpeg's progress lines say, passed on every few seconds.
struct EncodeProgress {
    uint32_t total;
    std::chrono::steady_clock::time_point said;
};

void on_ffmpeg_line(const std::string& line, void* user) {
    EncodeProgress* progress = static_cast<EncodeProgress*>(user);
    if (line.compare(0, 6, "frame=") != 0 || !progress_due(&progress->said)) return;
    std::printf("intro-capture: %s of %u frames encoded\n", line.c_str() + 6, progress->total);
    std::fflush(stdout);
}

// Runs ffmpeg with ARGS (after its common options) into TARGET, under a
// temporary name unless TARGET is a device or named pipe; no shell is
// involved. The output carries no version or date, and the encoders run a
// fixed number of threads whatever the machine: the same frames give the
// same file.
bool run_ffmpeg(const Options& options, std::vector<std::string> args, const std::string& target, const char* ext,
                uint32_t total, std::string* error) {
    const bool in_place = is_special_file(target);
    std::string temp = in_place ? target : target + ".tmp" + ext;
    std::vector<std::string> all = {"ffmpeg", "-loglevel", "error", "-nostdin", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> tail = {"-threads", "8", "-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1", temp};
    all.insert(all.end(), tail.begin(), tail.end());
    int status;
    if (options.progress && total) {
        std::vector<std::string> report = {"-progress", "pipe:1", "-nostats"};
        all.insert(all.begin() + 5, report.begin(), report.end());
        EncodeProgress progress = {total, std::chrono::steady_clock::now()};
        status = capture_run_program_lines(all, on_ffmpeg_line, &progress);
    } else {
        status = capture_run_program(all);
    }
    if (status == -1 || status == 127) {
        *error = "ffmpeg is not installed (apt-get install ffmpeg)";
        return false;
    }
    if (status != 0) {
        *error = "ffmpeg failed to make " + target;
        if (!in_place) std::remove(temp.c_str());
        return false;
    }
    if (!in_place && std::rename(temp.c_str(), target.c_str()) != 0) {
        *error = "cannot rename " + temp + " to " + target + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string frames_pattern(const Options& options) {
    return options.out_dir + (options.ppm ? "/frame-%06d.ppm" : "/frame-%06d.png");
}

std::string scale_filter(uint32_t scale) {
    return "scale=iw*" + std::to_string(scale) + ":ih*" + std::to_string(scale) + ":flags=neighbor";
}

// The video from the frames and the sound.
bool make_video(const Options& options, uint32_t frames, std::string* error) {
    std::string fps = std::to_string(flip_pacing_rate(options.fps)); // the frames a second shown
    std::string scale = scale_filter(options.scale);
    if (options.pad_width)
        scale += ",pad=" + std::to_string(options.pad_width) + ":" + std::to_string(options.pad_height) +
                 ":(ow-iw)/2:(oh-ih)/2:black";
    std::string audio = options.out_dir + "/audio.wav";
    return run_ffmpeg(options,
                      {"-framerate", fps, "-i", frames_pattern(options), "-i", audio, "-vf", scale, "-c:v", "libx264",
                       "-pix_fmt", "yuv420p", "-crf", "18", "-c:a", "aac", "-b:a", "192k", "-shortest"},
                      options.video, ".mp4", frames, error);
}

// The still (frame FIRST at the video's scale) and the GIF (GIF_FRAMES from
// FIRST, at most twice the picture's size, looping).
bool make_shares(const Options& options, uint32_t first, std::string* error) {
    std::string start = std::to_string(first);
    if (!options.still.empty() &&
        !run_ffmpeg(options, {"-start_number", start, "-i", frames_pattern(options), "-vf", scale_filter(options.scale),
                              "-frames:v", "1", "-f", "image2", "-c:v", "png"},
                    options.still, ".png", 0, error))
        return false;
    if (!options.gif.empty()) {
        std::string fps = std::to_string(flip_pacing_rate(options.fps));
        std::string filter = std::string("fps=") + GIF_RATE + "," + scale_filter(options.scale < 2 ? options.scale : 2) +
                             ",split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=none";
        if (!run_ffmpeg(options, {"-framerate", fps, "-start_number", start, "-i", frames_pattern(options), "-frames:v",
                                  std::to_string(GIF_FRAMES * std::stoul(GIF_RATE) / flip_pacing_rate(options.fps)),
                                  "-filter_complex", filter, "-loop", "0", "-f", "gif"},
                        options.gif, ".gif", 0, error))
            return false;
    }
    return true;
}

// A fresh machine with the run's script: the keys, the Escape after S
// seconds (ESCAPE_AFTER flips, 0: none) and the text's (ESCAPE_AT flips,
// 0: none), and with --frames the window closed after the last frame.
void script_run(const Options& options, uint32_t escape_after, uint32_t escape_at) {
    headless_reset(0);
    headless_set_refresh(options.fps);
    for (const KeyPress& press : options.keys) headless_script({press.frame, SCRIPT_KEY, press.key});
    if (escape_after) headless_script({escape_after, SCRIPT_KEY, KEY_ESCAPE});
    if (escape_at) headless_script({escape_at, SCRIPT_KEY, KEY_ESCAPE});
    // The capture ends the run by closing the window after the last frame.
    if (options.frames) headless_script({options.frames, SCRIPT_DESTROY, 0});
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, &options)) {
        usage();
        return 2;
    }
    if (!options.video.empty() && !CAPTURE_RUNS_PROGRAMS) {
        std::fprintf(stderr, "intro-capture: this build makes no video (it cannot run ffmpeg); "
                             "record the frames and the sound, then run ffmpeg on them\n");
        return 1;
    }
    if (!options.video.empty() && !capture_program_found("ffmpeg")) {
        std::fprintf(stderr, "intro-capture: ffmpeg is not installed (apt-get install ffmpeg)\n");
        return 1;
    }
    std::string why;
    if (!options.count && !make_folder(options.out_dir, false, &why)) {
        std::fprintf(stderr, "intro-capture: cannot make folder %s: %s\n", options.out_dir.c_str(), why.c_str());
        return 1;
    }
    if (!options.count && !capture_folder_writable(options.out_dir)) {
        std::fprintf(stderr, "intro-capture: folder %s is not writable\n", options.out_dir.c_str());
        return 1;
    }

    // The first run, without frames or sound: where the text's Escape falls
    // and how many frames the run flips.
    Capture capture;
    capture.options = &options;
    uint32_t escape_after = options.escape_after_seconds * flip_pacing_rate(options.fps);
    if (options.escape_after_text || options.count || (options.progress && !options.frames)) {
        Capture dry;
        dry.options = &options;
        dry.dry = true;
        script_run(options, escape_after, 0);
        // A text that never comes round again ends the first run here.
        const uint32_t LIMIT = 60 * 60 * flip_pacing_rate(options.fps);
        if (!options.frames) headless_script({LIMIT, SCRIPT_DESTROY, 0});
        headless_set_flip_hook(on_flip, &dry);
        if (app_main() != 1) {
            for (const std::string& text : headless_error_boxes())
                std::fprintf(stderr, "intro-capture: the intro could not start: %s\n", text.c_str());
            return 1;
        }
        if (!options.frames && dry.total >= LIMIT) {
            std::fprintf(stderr, "intro-capture: the text did not come round in an hour of the intro; no Escape\n");
            return 1;
        }
        capture.escape_at = dry.escape_at;
        capture.total = dry.total;
        capture.holds = dry.holds;
        if (options.progress || options.count)
            std::printf("intro-capture: the run is %u frames (%.1f s)\n", capture.total,
                        double(capture.total) / flip_pacing_rate(options.fps));
        if (options.count) {
            if (dry.escape_at) std::printf("intro-capture: the text's Escape at frame %u\n", dry.escape_at);
            return 0;
        }
    }
    script_run(options, escape_after, capture.escape_at);
    capture.said = std::chrono::steady_clock::now();
    headless_set_flip_hook(on_flip, &capture);
    capture_audio_start();

    int status = app_main();
    std::vector<int16_t> sound = capture_audio_finish();
    if (status != 1) {
        for (const std::string& text : headless_error_boxes())
            std::fprintf(stderr, "intro-capture: the intro could not start: %s\n", text.c_str());
        return 1;
    }
    if (!capture.error.empty()) {
        std::fprintf(stderr, "intro-capture: %s\n", capture.error.c_str());
        return 1;
    }
    std::string error;
    if (!write_wav_file(options.out_dir + "/audio.wav", sound.data(), sound.size() / 2, SOUND_RATE, &error)) {
        std::fprintf(stderr, "intro-capture: %s\n", error.c_str());
        return 1;
    }
    if (!write_title(options.out_dir + "/title.txt", headless_window_title(), &error)) {
        std::fprintf(stderr, "intro-capture: %s\n", error.c_str());
        return 1;
    }
    // The mode the intro plays its song in, as its resources name it.
    const uint8_t* mode_data = nullptr;
    size_t mode_size = 0;
    std::string mode = "default";
    if (platform_resource_find("MUSIC_MODE", &mode_data, &mode_size))
        mode.assign(reinterpret_cast<const char*>(mode_data), mode_size);
    if (!write_title(options.out_dir + "/music-mode.txt", mode, &error)) {
        std::fprintf(stderr, "intro-capture: %s\n", error.c_str());
        return 1;
    }
    if (!options.video.empty() && !make_video(options, capture.frames_written, &error)) {
        std::fprintf(stderr, "intro-capture: %s\n", error.c_str());
        return 1;
    }
    // The still and the GIF from the first pair standing whole a third of
    // the way to the Escape (or the end), or from a third of the way.
    uint32_t ends = capture.frames_written;
    if (escape_after && escape_after < ends) ends = escape_after;
    if (capture.escape_at && capture.escape_at < ends) ends = capture.escape_at;
    for (const KeyPress& press : options.keys)
        if (press.key == KEY_ESCAPE && press.frame < ends) ends = press.frame;
    uint32_t first = ends / 3;
    for (uint32_t hold : capture.holds)
        if (hold >= ends / 3) {
            first = hold;
            break;
        }
    if (first + GIF_FRAMES > capture.frames_written) first = capture.frames_written > GIF_FRAMES ? capture.frames_written - GIF_FRAMES : 0;
    if (!options.video.empty() && !make_shares(options, first, &error)) {
        std::fprintf(stderr, "intro-capture: %s\n", error.c_str());
        return 1;
    }
    std::printf("intro-capture: %u frames and %.2f s of sound in %s\n", capture.frames_written,
                double(sound.size() / 2) / SOUND_RATE, options.out_dir.c_str());
    return 0;
}
