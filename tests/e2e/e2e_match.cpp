// e2e_match - compares what a viewer saw and heard with the headless
// reference, for the end-to-end tests of every backend.
//
//   e2e_match steady DIR OUT.ppm MASK.pgm
//       reads every DIR/frame-*.ppm of a capture and writes its first frame
//       as OUT.ppm and, as MASK.pgm, the pixels that are the same in all of
//       them (255) or not (0): the picture every moment of the effects shows.
//   e2e_match same SHOT.ppm REFERENCE.ppm [--mask MASK.pgm] [--rect X Y W H]
//       the two pictures are equal, pixel for pixel, in the rectangle (the
//       whole picture by default) where the mask is set. A REFERENCE.bmp is
//       decoded by SDL (a picture of the intro's own, as it shows it).
//   e2e_match sound RECORDED REFERENCE.wav [--least C]
//       some two seconds of the recorded sound are what a listener hears of
//       the reference at some offset: the normalised cross-correlation of the
//       left channels and of the right channels, at one offset, both at
//       least C (0.9); each side beats the other side of the reference by
//       0.1 at the least (left and right not swapped); and the loudness (RMS)
//       of each side over those two seconds is within 1 dB of the
//       reference's. Stretches without a dropout (5 ms of digital silence,
//       what a sound server that ran dry plays) are tried first.
//
// Pictures are binary PPM (P6, 255) and masks binary PGM (P5, 255). Sound is
// a WAV file (16-bit PCM or 32-bit float) or, without a RIFF header, raw
// 16-bit little-endian stereo at 44100 Hz; the reference must be 44100 Hz
// stereo too. Exit status 0 when they match, 1 when they do not, 2 when the
// input cannot be read. The cross-correlation goes through FFTW.
#include <SDL.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int RATE = 44100;
const int WINDOW = 2 * RATE; // two seconds of sound

struct Picture {
    int width = 0, height = 0, channels = 3;
    std::vector<uint8_t> bytes;
};

bool read_picture(const std::string& path, int channels, Picture* picture) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char magic[3] = {};
    int maxval = 0;
    bool ok = std::fscanf(file, "%2s %d %d %d", magic, &picture->width, &picture->height, &maxval) == 4 &&
              std::strcmp(magic, channels == 3 ? "P6" : "P5") == 0 && maxval == 255 && std::fgetc(file) != EOF &&
              picture->width > 0 && picture->height > 0 && picture->width <= 16384 && picture->height <= 16384;
    if (ok) {
        picture->channels = channels;
        picture->bytes.resize(size_t(picture->width) * picture->height * channels);
        ok = std::fread(picture->bytes.data(), 1, picture->bytes.size(), file) == picture->bytes.size();
    }
    std::fclose(file);
    return ok;
}

// A BMP file's pixels as RGB, through SDL's decoder.
bool read_bmp(const std::string& path, Picture* picture) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return false;
    picture->width = rgb->w, picture->height = rgb->h, picture->channels = 3;
    picture->bytes.resize(size_t(rgb->w) * rgb->h * 3);
    SDL_LockSurface(rgb);
    for (int y = 0; y < rgb->h; y++)
        std::memcpy(&picture->bytes[size_t(y) * rgb->w * 3], static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch,
                    size_t(rgb->w) * 3);
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    return true;
}

bool write_picture(const std::string& path, const Picture& picture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "%s\n%d %d\n255\n", picture.channels == 3 ? "P6" : "P5", picture.width, picture.height);
    bool ok = std::fwrite(picture.bytes.data(), 1, picture.bytes.size(), file) == picture.bytes.size();
    return std::fclose(file) == 0 && ok;
}

int steady(const std::string& dir, const std::string& out, const std::string& mask_out) {
    std::vector<std::string> frames;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("frame-", 0) == 0 && entry.path().extension() == ".ppm") frames.push_back(entry.path().string());
    }
    if (error || frames.size() < 2) {
        std::fprintf(stderr, "e2e_match: %s holds no capture (two frame-*.ppm at the least)\n", dir.c_str());
        return 2;
    }
    std::sort(frames.begin(), frames.end());
    Picture first;
    if (!read_picture(frames[0], 3, &first)) {
        std::fprintf(stderr, "e2e_match: cannot read %s\n", frames[0].c_str());
        return 2;
    }
    Picture mask;
    mask.width = first.width, mask.height = first.height, mask.channels = 1;
    mask.bytes.assign(size_t(first.width) * first.height, 255);
    for (size_t f = 1; f < frames.size(); f++) {
        Picture next;
        if (!read_picture(frames[f], 3, &next) || next.width != first.width || next.height != first.height) {
            std::fprintf(stderr, "e2e_match: cannot read %s as a %dx%d picture\n", frames[f].c_str(), first.width,
                         first.height);
            return 2;
        }
        for (size_t i = 0; i < mask.bytes.size(); i++)
            if (std::memcmp(&first.bytes[i * 3], &next.bytes[i * 3], 3) != 0) mask.bytes[i] = 0;
    }
    if (!write_picture(out, first) || !write_picture(mask_out, mask)) {
        std::fprintf(stderr, "e2e_match: cannot write %s and %s\n", out.c_str(), mask_out.c_str());
        return 2;
    }
    long kept = std::count(mask.bytes.begin(), mask.bytes.end(), 255);
    std::printf("steady: %ld of %zu pixels are the same in all %zu frames\n", kept, mask.bytes.size(), frames.size());
    return 0;
}

int same(int argc, char** argv) {
    Picture shot, reference, mask;
    bool masked = false;
    int x = 0, y = 0, w = -1, h = -1;
    for (int i = 4; i < argc; i++) {
        if (std::strcmp(argv[i], "--mask") == 0 && i + 1 < argc) {
            if (!read_picture(argv[++i], 1, &mask)) {
                std::fprintf(stderr, "e2e_match: cannot read the mask %s\n", argv[i]);
                return 2;
            }
            masked = true;
        } else if (std::strcmp(argv[i], "--rect") == 0 && i + 4 < argc) {
            x = std::atoi(argv[i + 1]), y = std::atoi(argv[i + 2]), w = std::atoi(argv[i + 3]), h = std::atoi(argv[i + 4]);
            i += 4;
        } else {
            std::fprintf(stderr, "e2e_match: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    std::string reference_path = argv[3];
    bool bmp = reference_path.size() > 4 && reference_path.compare(reference_path.size() - 4, 4, ".bmp") == 0;
    if (!read_picture(argv[2], 3, &shot) ||
        !(bmp ? read_bmp(reference_path, &reference) : read_picture(reference_path, 3, &reference))) {
        std::fprintf(stderr, "e2e_match: cannot read %s or %s as a picture\n", argv[2], argv[3]);
        return 2;
    }
    if (shot.width != reference.width || shot.height != reference.height ||
        (masked && (mask.width != shot.width || mask.height != shot.height))) {
        std::fprintf(stderr, "e2e_match: the shot is %dx%d, the reference %dx%d%s\n", shot.width, shot.height,
                     reference.width, reference.height, masked ? " (and the mask must be that size too)" : "");
        return 1;
    }
    if (w < 0) w = shot.width, h = shot.height;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > shot.width || y + h > shot.height) {
        std::fprintf(stderr, "e2e_match: the rectangle %d %d %d %d is not inside the picture\n", x, y, w, h);
        return 2;
    }
    long compared = 0, differ = 0;
    int first_x = -1, first_y = -1;
    for (int row = y; row < y + h; row++)
        for (int column = x; column < x + w; column++) {
            size_t i = size_t(row) * shot.width + column;
            if (masked && mask.bytes[i] == 0) continue;
            compared++;
            if (std::memcmp(&shot.bytes[i * 3], &reference.bytes[i * 3], 3) == 0) continue;
            if (differ++ == 0) first_x = column, first_y = row;
        }
    if (compared == 0) {
        std::fprintf(stderr, "e2e_match: nothing to compare (the mask is empty in the rectangle)\n");
        return 2;
    }
    if (differ == 0) {
        std::printf("same: %ld pixels alike\n", compared);
        return 0;
    }
    const uint8_t* s = &shot.bytes[(size_t(first_y) * shot.width + first_x) * 3];
    const uint8_t* r = &reference.bytes[(size_t(first_y) * shot.width + first_x) * 3];
    std::printf("differ: %ld of %ld pixels; the first at (%d, %d) is %d,%d,%d where the reference has %d,%d,%d\n",
                differ, compared, first_x, first_y, s[0], s[1], s[2], r[0], r[1], r[2]);
    return 1;
}

// Stereo sound as two channels of doubles.
struct Sound {
    std::vector<double> left, right;
};

uint32_t little32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t little16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Reads a WAV file or raw 16-bit stereo; false after saying why.
bool read_sound(const char* path, Sound* sound) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "e2e_match: cannot open %s\n", path);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);

    const uint8_t* data = bytes.data();
    size_t size = bytes.size();
    int format = 1, bits = 16;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) {
        bool have_format = false, have_data = false;
        size_t at = 12;
        while (at + 8 <= bytes.size()) {
            uint32_t length = little32(&bytes[at + 4]);
            size_t body = at + 8;
            size_t available = std::min<size_t>(length, bytes.size() - body);
            if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && available >= 16) {
                format = little16(&bytes[body]);
                int channels = little16(&bytes[body + 2]);
                uint32_t rate = little32(&bytes[body + 4]);
                bits = little16(&bytes[body + 14]);
                if (channels != 2 || rate != uint32_t(RATE) || !((format == 1 && bits == 16) || (format == 3 && bits == 32))) {
                    std::fprintf(stderr, "e2e_match: %s is %d channels at %u Hz, format %d of %d bits; "
                                 "16-bit or float stereo at %d Hz is read\n", path, channels, rate, format, bits, RATE);
                    return false;
                }
                have_format = true;
            } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
                data = &bytes[body];
                size = available;
                have_data = true;
                break;
            }
            at = body + length + (length & 1);
        }
        if (!have_format || !have_data) {
            std::fprintf(stderr, "e2e_match: %s is a WAV file without its format or its data\n", path);
            return false;
        }
    }
    size_t frame_bytes = bits / 8 * 2;
    size_t frames = size / frame_bytes;
    sound->left.resize(frames);
    sound->right.resize(frames);
    for (size_t i = 0; i < frames; i++) {
        const uint8_t* p = data + i * frame_bytes;
        if (format == 1) {
            sound->left[i] = int16_t(little16(p));
            sound->right[i] = int16_t(little16(p + 2));
        } else {
            float l, r;
            uint32_t lb = little32(p), rb = little32(p + 4);
            std::memcpy(&l, &lb, 4);
            std::memcpy(&r, &rb, 4);
            sound->left[i] = l * 32768.0;
            sound->right[i] = r * 32768.0;
        }
    }
    return true;
}

// The cross-correlation of a short window with every position of a long
// signal, through the spectra: out[k] = sum over i of signal[k + i] * window[i].
struct Correlator {
    size_t size = 0; // of the transforms
    std::vector<std::vector<double>> signal_spectra; // one a channel, as FFTW's half-complex pairs
    double* real = nullptr;
    fftw_complex* spectrum = nullptr;
    fftw_plan forward = nullptr, backward = nullptr;
};

void correlator_open(Correlator* c, size_t size) {
    c->size = size;
    c->real = fftw_alloc_real(size);
    c->spectrum = fftw_alloc_complex(size / 2 + 1);
    c->forward = fftw_plan_dft_r2c_1d(int(size), c->real, c->spectrum, FFTW_ESTIMATE);
    c->backward = fftw_plan_dft_c2r_1d(int(size), c->spectrum, c->real, FFTW_ESTIMATE);
}

void correlator_close(Correlator* c) {
    fftw_destroy_plan(c->forward);
    fftw_destroy_plan(c->backward);
    fftw_free(c->real);
    fftw_free(c->spectrum);
}

void add_signal(Correlator* c, const std::vector<double>& signal) {
    std::fill(c->real, c->real + c->size, 0.0);
    std::copy(signal.begin(), signal.end(), c->real);
    fftw_execute(c->forward);
    std::vector<double> kept(2 * (c->size / 2 + 1));
    std::memcpy(kept.data(), c->spectrum, kept.size() * sizeof(double));
    c->signal_spectra.push_back(kept);
}

// Fills out with the correlation of window against signal channel; out has
// size - window.size() + 1 meaningful entries.
void correlate(Correlator* c, int channel, const double* window, size_t length, std::vector<double>* out) {
    std::fill(c->real, c->real + c->size, 0.0);
    std::copy(window, window + length, c->real);
    fftw_execute(c->forward);
    const std::vector<double>& s = c->signal_spectra[channel];
    for (size_t f = 0; f <= c->size / 2; f++) {
        // signal times the window's conjugate
        double a = s[2 * f], b = s[2 * f + 1], x = c->spectrum[f][0], y = c->spectrum[f][1];
        c->spectrum[f][0] = a * x + b * y;
        c->spectrum[f][1] = b * x - a * y;
    }
    fftw_execute(c->backward);
    out->assign(c->real, c->real + c->size);
    for (double& v : *out) v /= double(c->size);
}

// Prefix sums of a signal and of its squares, for the energy of any stretch.
struct Sums {
    std::vector<double> sum, squares;
};

Sums sums_of(const std::vector<double>& signal) {
    Sums s;
    s.sum.assign(signal.size() + 1, 0.0);
    s.squares.assign(signal.size() + 1, 0.0);
    for (size_t i = 0; i < signal.size(); i++) {
        s.sum[i + 1] = s.sum[i] + signal[i];
        s.squares[i + 1] = s.squares[i] + signal[i] * signal[i];
    }
    return s;
}

// The window less its mean, and its norm.
double centre(const std::vector<double>& from, size_t start, std::vector<double>* window) {
    window->assign(from.begin() + long(start), from.begin() + long(start + WINDOW));
    double mean = 0;
    for (double v : *window) mean += v;
    mean /= WINDOW;
    double norm = 0;
    for (double& v : *window) {
        v -= mean;
        norm += v * v;
    }
    return std::sqrt(norm);
}

// The normalised correlation at offset k from the raw sum (the window's mean is 0).
double normalised(double raw, const Sums& s, size_t k, double window_norm) {
    double sum = s.sum[k + WINDOW] - s.sum[k];
    double energy = s.squares[k + WINDOW] - s.squares[k] - sum * sum / WINDOW;
    if (energy <= 0 || window_norm <= 0) return 0;
    return raw / (std::sqrt(energy) * window_norm);
}

// A dropout: at least 5 ms in which both channels are exactly 0. Music
// rendered with ramps and interpolation never holds still that long; a sound
// server that ran out of data fills the gap so.
const size_t DROPOUT = RATE / 200;

// Whether any dropout lies in frames [from, to).
bool holds_dropout(const Sound& sound, size_t from, size_t to) {
    size_t run = 0;
    for (size_t i = from; i < to; i++) {
        run = sound.left[i] == 0 && sound.right[i] == 0 ? run + 1 : 0;
        if (run >= DROPOUT) return true;
    }
    return false;
}

// How far each side's correlation must stay above the swapped one's, and
// how far (in dB) each side's loudness may be from the reference's.
const double SIDES_APART = 0.1;
const double LOUDNESS_DB = 1.0;

// The loudness of two seconds of the recording from start against two
// seconds of the reference from offset: the ratio of their RMS, in dB.
double level_db(const std::vector<double>& recorded, size_t start, const std::vector<double>& reference,
                size_t offset) {
    double a = 0, b = 0;
    for (size_t i = 0; i < size_t(WINDOW); i++) {
        a += recorded[start + i] * recorded[start + i];
        b += reference[offset + i] * reference[offset + i];
    }
    if (a <= 0 && b <= 0) return 0;
    if (a <= 0 || b <= 0) return a <= 0 ? -120.0 : 120.0;
    return 10.0 * std::log10(a / b);
}

// One window of the recording at its best offset in the reference, and
// what the rule asks of it.
struct Verdict {
    size_t start = 0, offset = 0;
    double left = -1, right = -1;               // each side against the same side
    double left_swapped = 0, right_swapped = 0; // each side against the other side
    double left_db = 0, right_db = 0;           // loudness against the reference's
    double correlation() const { return std::min(left, right); }
    bool mono = false; // the reference's sides are one: no swap to tell
    bool sides_kept() const { return mono || correlation() - std::max(left_swapped, right_swapped) >= SIDES_APART; }
    bool as_loud() const { return std::fabs(left_db) <= LOUDNESS_DB && std::fabs(right_db) <= LOUDNESS_DB; }
    bool passes(double least) const { return correlation() >= least && sides_kept() && as_loud(); }
};

int sound(int argc, char** argv) {
    double least = 0.9;
    for (int i = 4; i < argc; i++) {
        if (std::strcmp(argv[i], "--least") == 0 && i + 1 < argc) least = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "e2e_match: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    Sound recorded, reference;
    if (!read_sound(argv[2], &recorded) || !read_sound(argv[3], &reference)) return 2;
    if (recorded.left.size() < size_t(WINDOW) || reference.left.size() < size_t(WINDOW)) {
        std::printf("sound: %.2f s recorded against %.2f s of reference: two seconds of each are needed\n",
                    recorded.left.size() / double(RATE), reference.left.size() / double(RATE));
        return 1;
    }

    size_t size = 1;
    while (size < reference.left.size() + WINDOW) size *= 2;
    Correlator c;
    correlator_open(&c, size);
    add_signal(&c, reference.left);
    add_signal(&c, reference.right);
    Sums left_sums = sums_of(reference.left), right_sums = sums_of(reference.right);
    size_t offsets = reference.left.size() - WINDOW + 1;

    // Windows of the recording a quarter of a second apart, until one passes
    // the whole rule and matches all but exactly, or eight have been tried.
    // Left out: quiet ones (the start before the sound, a pause) and, while
    // others remain, those holding a dropout, where a sound server that ran
    // dry filled in digital silence. A song repeats itself: a window may
    // match another place of it fairly well, so the first passing one is not
    // the end of the search. Of the windows tried, one that passes wins over
    // one that does not, then the higher correlation.
    const double CLOSE_ENOUGH = 0.99;
    const int MOST_TRIED = 8;
    const size_t STEP = RATE / 4;
    Verdict best;
    best.mono = reference.left == reference.right;
    int tried = 0;
    std::vector<double> left, right, raw_left, raw_right, raw_swapped;
    std::vector<size_t> starts, with_dropouts;
    for (size_t start = 0; start + WINDOW <= recorded.left.size(); start += STEP)
        (holds_dropout(recorded, start, start + WINDOW) ? with_dropouts : starts).push_back(start);
    size_t clean_windows = starts.size();
    starts.insert(starts.end(), with_dropouts.begin(), with_dropouts.end());
    for (size_t start : starts) {
        if ((best.passes(least) && best.correlation() >= CLOSE_ENOUGH) || tried >= MOST_TRIED) break;
        double left_norm = centre(recorded.left, start, &left);
        double right_norm = centre(recorded.right, start, &right);
        // quieter than -50 dB of full scale: nothing to compare
        if (left_norm + right_norm < 2 * 100.0 * std::sqrt(double(WINDOW))) continue;
        tried++;
        correlate(&c, 0, left.data(), WINDOW, &raw_left);
        correlate(&c, 1, right.data(), WINDOW, &raw_right);
        Verdict v;
        v.mono = best.mono;
        v.start = start;
        double most = -1;
        for (size_t k = 0; k < offsets; k++) {
            double l = normalised(raw_left[k], left_sums, k, left_norm);
            double r = normalised(raw_right[k], right_sums, k, right_norm);
            if (std::min(l, r) > most) most = std::min(l, r), v.left = l, v.right = r, v.offset = k;
        }
        // Each side of the recording against the other side of the
        // reference, at that offset: what a swap of the channels would show.
        correlate(&c, 1, left.data(), WINDOW, &raw_swapped);
        v.left_swapped = normalised(raw_swapped[v.offset], right_sums, v.offset, left_norm);
        correlate(&c, 0, right.data(), WINDOW, &raw_swapped);
        v.right_swapped = normalised(raw_swapped[v.offset], left_sums, v.offset, right_norm);
        // The correlation is blind to level: the loudness is compared on its own.
        v.left_db = level_db(recorded.left, start, reference.left, v.offset);
        v.right_db = level_db(recorded.right, start, reference.right, v.offset);
        if (tried == 1 || v.passes(least) > best.passes(least) ||
            (v.passes(least) == best.passes(least) && v.correlation() > best.correlation()))
            best = v;
    }
    correlator_close(&c);
    if (tried == 0) {
        std::printf("sound: the %.2f s recorded are silent\n", recorded.left.size() / double(RATE));
        return 1;
    }
    std::printf("sound: %zu of %zu windows without a dropout; the recording's 2 s from %.2f s against the reference's "
                "from %.3f s correlate %.3f (left) and %.3f (right), at least %.2f wanted%s; left against the "
                "reference's right %.3f and right against its left %.3f, %.2f below at the least wanted%s; "
                "loudness %+.2f dB (left) and %+.2f dB (right) from the reference's, within %.0f dB wanted%s; "
                "%d windows tried\n",
                clean_windows, starts.size(), best.start / double(RATE), best.offset / double(RATE), best.left,
                best.right, least, best.correlation() >= least ? "" : " (TOO LOW)", best.left_swapped,
                best.right_swapped, SIDES_APART,
                best.mono ? " (the reference is mono: no swap to tell)"
                : best.sides_kept() ? "" : " (LEFT AND RIGHT NOT TOLD APART)",
                best.left_db, best.right_db, LOUDNESS_DB, best.as_loud() ? "" : " (LOUDNESS DIFFERS)", tried);
    return best.passes(least) ? 0 : 1;
}

void usage() {
    std::fprintf(stderr, "usage: e2e_match steady DIR OUT.ppm MASK.pgm\n"
                         "       e2e_match same SHOT.ppm REFERENCE.ppm [--mask MASK.pgm] [--rect X Y W H]\n"
                         "       e2e_match sound RECORDED REFERENCE.wav [--least C]\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "steady" && argc == 5) return steady(argv[2], argv[3], argv[4]);
    if (command == "same" && argc >= 4) return same(argc, argv);
    if (command == "sound" && argc >= 4) return sound(argc, argv);
    usage();
    return 2;
}
