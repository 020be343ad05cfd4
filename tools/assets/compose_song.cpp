// compose_song - writes the intro's own song, an Extended Module (XM) file.
//
// Usage: compose_song OUT.xm
//
// Everything is made here: the instruments are synthesised sample by sample
// (kick, snare and hi-hats from noise and pitch sweeps, a filtered bass, a
// plucked lead, a pulse-width arpeggio, a chorused pad), the arrangement is
// written row by row, and the file is written through the XM writer the
// tests share (tools/common/xm_writer.h). The song keeps to what
// our player plays: notes, instruments, key-off, the volume column (set,
// slides, fine slides, panning, panning slides, pitch change without
// restart), arpeggio 0xy, sample offset 9xx, Cxx, Fxx and Kxx; panning
// envelopes but no volume envelopes, so every sound's shape is baked into its
// sample.
//
// A minor, 125 BPM, 8 channels, linear frequencies. Order of sections:
// intro, intro with beat, build-up (the restart point), build-up with roll,
// theme A twice, theme B twice, breakdown twice, theme A returns, theme B
// twice, then back to the build-up: 14 orders of 64 rows, about 107 seconds
// before the loop.
//
// The output is byte-for-byte the same on every run and every machine: the
// synthesis uses its own sine and exponential built from plain arithmetic
// (besides that only floor, square root and scaling by powers of two, which
// are exact), and its own noise generator.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/xm_writer.h"

namespace {

// ---------------------------------------------------------------------------
// Deterministic arithmetic

const double PI = 3.14159265358979323846;
const double LN2 = 0.69314718055994530942;

double det_sin(double x) {
    x -= std::floor(x / (2 * PI) + 0.5) * (2 * PI);
    if (x > PI / 2) x = PI - x;
    else if (x < -PI / 2) x = -PI - x;
    double x2 = x * x, term = x, sum = x;
    for (int n = 1; n <= 9; n++) {
        term *= -x2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double det_cos(double x) { return det_sin(x + PI / 2); }

double det_exp(double x) {
    if (x < -700) return 0;
    double k = std::floor(x / LN2 + 0.5);
    double r = x - k * LN2, term = 1, sum = 1;
    for (int n = 1; n <= 16; n++) {
        term *= r / n;
        sum += term;
    }
    return std::ldexp(sum, int(k));
}

// A small xorshift generator: white noise in [-1, 1).
struct Noise {
    uint32_t state;
};

double noise_next(Noise& noise) {
    uint32_t x = noise.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noise.state = x;
    return double(x) / 2147483648.0 - 1.0;
}

// ---------------------------------------------------------------------------
// Instruments as they go into the file

// C-4 plays a sample at 8363 frames per second; with relative note +24 it
// plays at four times that. Every sample is made at this rate and every
// pitched one has a period of 128 frames, so C-4 sounds at about 261 Hz.
const double RATE = 8363.0 * 4;
const int PERIOD = 128;
const int RELATIVE_NOTE = 24;

enum { LOOP_NONE = 0, LOOP_FORWARD = 1, LOOP_PINGPONG = 2 };

enum { ENVELOPE_ON = 1, ENVELOPE_SUSTAIN = 2, ENVELOPE_LOOP = 4 };

// Scales a wave so its largest magnitude is peak.
void normalise(std::vector<double>& wave, double peak) {
    double largest = 0;
    for (double v : wave) largest = std::fmax(largest, std::fabs(v));
    if (largest <= 0) return;
    for (double& v : wave) v *= peak / largest;
}

// Fades the last part of a one-shot sound to zero, so it ends without a click.
void fade_tail(std::vector<double>& wave, double fraction) {
    size_t n = wave.size(), fade = size_t(double(n) * fraction);
    for (size_t i = 0; i < fade; i++) {
        double g = double(i) / double(fade);
        wave[n - 1 - i] *= g * g;
    }
}

// One-pole low-pass coefficient for a cut-off in Hz at RATE.
double one_pole(double cutoff) { return 1.0 - det_exp(-2 * PI * cutoff / RATE); }

// A wave value as a stored frame of 8 or 16 bits, rounded and clipped.
int16_t to_pcm(double v, bool sixteen_bit) {
    double scale = sixteen_bit ? 32767.0 : 127.0;
    double x = std::floor(v * scale + 0.5);
    if (x > scale) x = scale;
    if (x < -scale - 1) x = -scale - 1;
    return int16_t(x);
}

// A one-shot sample of the wave (-1..1), centred, at RELATIVE_NOTE.
XmSample make_sample(const char* name, const std::vector<double>& wave, bool sixteen_bit, uint8_t volume) {
    XmSample s;
    s.name = name;
    std::vector<int32_t> frames;
    for (double v : wave) frames.push_back(to_pcm(v, sixteen_bit));
    s.stored = xm_deltas(frames);
    s.sixteen_bit = sixteen_bit;
    s.type = LOOP_NONE;
    s.volume = volume;
    s.relative_note = RELATIVE_NOTE;
    return s;
}

// An instrument of one sample on every note, no envelopes, no vibrato.
XmInstrument make_instrument(const char* name, XmSample sample) {
    XmInstrument ins;
    ins.name = name;
    ins.samples.push_back(std::move(sample));
    ins.fadeout = 0x100;
    return ins;
}

// ---------------------------------------------------------------------------
// The sounds

// Kick: a sine falling from about 165 Hz to 44 Hz, a click of noise on top,
// gently saturated.
std::vector<double> synth_kick() {
    int n = int(RATE * 0.42);
    std::vector<double> w(size_t(n), 0.0);
    Noise noise = {0x1234567u};
    double phase = 0, click_lp = 0;
    for (int i = 0; i < n; i++) {
        double t = i / RATE;
        double f = 44 + 120 * det_exp(-t / 0.028) + 20 * det_exp(-t / 0.12);
        phase += 2 * PI * f / RATE;
        double amp = det_exp(-t / 0.16) * (t < 0.0015 ? t / 0.0015 : 1.0);
        click_lp += one_pole(3000) * (noise_next(noise) - click_lp);
        double x = det_sin(phase) * amp + click_lp * det_exp(-t / 0.004) * 0.8;
        w[size_t(i)] = 1.6 * x / (1 + 0.6 * std::fabs(x));
    }
    fade_tail(w, 0.25);
    normalise(w, 0.97);
    return w;
}

// Snare: two damped tones for the body and band-limited noise for the wires.
std::vector<double> synth_snare() {
    int n = int(RATE * 0.30);
    std::vector<double> w(size_t(n), 0.0);
    Noise noise = {0x2468ace1u};
    double lp = 0, hp_in = 0, hp = 0;
    double a_lp = one_pole(7000), a_hp = one_pole(900);
    for (int i = 0; i < n; i++) {
        double t = i / RATE;
        double body = det_sin(2 * PI * 182 * t) * det_exp(-t / 0.06) * 0.55 +
                      det_sin(2 * PI * 329 * t) * det_exp(-t / 0.025) * 0.3;
        lp += a_lp * (noise_next(noise) - lp);
        hp_in += a_hp * (lp - hp_in);
        hp = lp - hp_in;
        double wires = hp * det_exp(-t / 0.1) * 1.4;
        double attack = t < 0.001 ? t / 0.001 : 1.0;
        w[size_t(i)] = (body + wires) * attack;
    }
    fade_tail(w, 0.3);
    normalise(w, 0.95);
    return w;
}

// Hi-hat: six detuned square oscillators and noise, high-passed.
std::vector<double> synth_hat(double seconds, double decay, uint32_t seed) {
    int n = int(RATE * seconds);
    std::vector<double> w(size_t(n), 0.0);
    static const double freqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Noise noise = {seed};
    double low1 = 0, low2 = 0, a = one_pole(5500);
    for (int i = 0; i < n; i++) {
        double t = i / RATE;
        double metal = 0;
        for (double f : freqs) {
            double p = f * 1.7 * t;
            metal += (p - std::floor(p)) < 0.5 ? 1.0 : -1.0;
        }
        double x = metal / 6 * 0.6 + noise_next(noise) * 0.7;
        low1 += a * (x - low1);
        double h1 = x - low1;
        low2 += a * (h1 - low2);
        double h2 = h1 - low2;
        double attack = t < 0.0007 ? t / 0.0007 : 1.0;
        w[size_t(i)] = h2 * det_exp(-t / decay) * attack;
    }
    fade_tail(w, 0.3);
    normalise(w, 0.95);
    return w;
}

// Harmonic m of a wave with a 128-frame period, at frame i.
inline double harmonic(int i, int m) { return det_sin(2 * PI * double(m) * double(i) / PERIOD); }

// Bass: a saw whose brightness falls over its first 24 periods, then holds
// for a loop of two periods.
XmSample synth_bass() {
    const int attack_periods = 24, loop_periods = 2;
    int n = (attack_periods + loop_periods) * PERIOD;
    std::vector<double> w(size_t(n), 0.0);
    for (int i = 0; i < n; i++) {
        double t = std::fmin(double(i), double(attack_periods * PERIOD)) / double(attack_periods * PERIOD);
        double cutoff = 2.5 + 22 * det_exp(-t * 4.0);
        double level = 0.75 + 0.25 * det_exp(-t * 3.0);
        double x = 0;
        for (int m = 1; m <= 32; m++) {
            double r = double(m) / cutoff;
            double a = 1.0 / m / (1 + r * r * r * r);
            x += a * harmonic(i, m);
        }
        x += 0.5 * harmonic(i, 1); // a little more fundamental
        w[size_t(i)] = x * level;
    }
    normalise(w, 0.96);
    XmSample s = make_sample("bass", w, true, 44);
    s.type = LOOP_FORWARD;
    s.loop_start = uint32_t(attack_periods * PERIOD);
    s.loop_length = uint32_t(loop_periods * PERIOD);
    return s;
}

// Lead: a plucked tone whose upper harmonics die away faster than the lower
// ones, settling into a soft sustain that loops over four periods.
XmSample synth_lead() {
    const int decay_periods = 160, loop_periods = 4;
    int n = (decay_periods + loop_periods) * PERIOD;
    std::vector<double> w(size_t(n), 0.0);
    for (int i = 0; i < n; i++) {
        double t = std::fmin(double(i), double(decay_periods * PERIOD)) / RATE;
        double x = 0;
        for (int m = 1; m <= 16; m++) {
            double start = (m % 2 ? 1.0 : 0.7) / m;
            double sustain = 0.32 / (m * m);
            double rate = 3.0 + 1.6 * m * m;
            double a = sustain + (start - sustain) * det_exp(-t * rate);
            x += a * harmonic(i, m);
        }
        double attack = i < 40 ? double(i) / 40 : 1.0;
        w[size_t(i)] = x * attack;
    }
    normalise(w, 0.96);
    XmSample s = make_sample("pluck lead", w, true, 40);
    s.type = LOOP_FORWARD;
    s.loop_start = uint32_t(decay_periods * PERIOD);
    s.loop_length = uint32_t(loop_periods * PERIOD);
    s.finetune = 2;
    return s;
}

// Arpeggio voice: a band-limited pulse whose width sweeps once around its
// 32-period forward loop (8-bit).
XmSample synth_arp() {
    const int loop_periods = 32;
    int n = (1 + loop_periods) * PERIOD;
    std::vector<double> w(size_t(n), 0.0);
    for (int i = 0; i < n; i++) {
        double duty = 0.5 + 0.32 * det_sin(2 * PI * double(i) / double(loop_periods * PERIOD));
        double phase = double(i) / PERIOD;
        double x = 0;
        for (int m = 1; m <= 20; m++) {
            double roll = 1.0 / (1 + double(m * m) / 120.0);
            x += roll * 2.0 / (m * PI) * det_sin(PI * m * duty) * det_cos(2 * PI * m * (phase - duty / 2));
        }
        w[size_t(i)] = x;
    }
    normalise(w, 0.95);
    XmSample s = make_sample("pulse arp", w, false, 40);
    s.type = LOOP_FORWARD;
    s.loop_start = PERIOD;
    s.loop_length = uint32_t(loop_periods * PERIOD);
    return s;
}

// Pad: three slightly detuned saw-like oscillators, soft above the eighth
// harmonic, built from cosines that are all symmetric about both ends of the
// ping-pong loop, so the turns are seamless. A fade-in before the loop.
XmSample synth_pad() {
    const int attack = 4096, half = 32768;
    int n = attack + half;
    // Every cosine has phase 0 or pi half a frame before the loop end and
    // before the loop start, so the wave is mirror-symmetric about both turns.
    const double centre = double(n) - 0.5;
    std::vector<double> w(size_t(n), 0.0);
    for (int m = 1; m <= 12; m++) {
        double a = 1.0 / (m * std::sqrt(double(m))) / (1 + double(m * m) / 50.0);
        for (int j = -1; j <= 1; j++) {
            // whole half-cycles over the loop: m * (512 + 3j) per 65536 frames
            double f = double(m * (512 + 3 * j)) / double(2 * half);
            double sign = ((m * 7 + j * 3 + 11) % 5) < 2 ? -1.0 : 1.0;
            for (int i = 0; i < n; i++) w[size_t(i)] += sign * a * det_cos(2 * PI * f * (double(i) - centre));
        }
    }
    for (int i = 0; i < attack; i++) {
        double g = double(i) / attack;
        w[size_t(i)] *= g * g * (3 - 2 * g);
    }
    normalise(w, 0.95);
    XmSample s = make_sample("soft pad", w, true, 36);
    s.type = LOOP_PINGPONG;
    s.loop_start = uint32_t(attack);
    s.loop_length = uint32_t(half);
    return s;
}

// ---------------------------------------------------------------------------
// Patterns

const int CHANNELS = 8;
const int ROWS = 64;
const uint8_t KEY_OFF = 97;

enum { CH_KICK, CH_SNARE, CH_HAT, CH_BASS, CH_LEAD, CH_ARP, CH_PAD_LOW, CH_PAD_HIGH };
enum { INS_KICK = 1, INS_SNARE, INS_HAT, INS_BASS, INS_LEAD, INS_ARP, INS_PAD };
enum { FX_ARPEGGIO = 0x0, FX_OFFSET = 0x9, FX_VOLUME = 0xC, FX_SPEED = 0xF, FX_KEY_OFF = 0x14 };

struct Pattern {
    XmCell cells[ROWS][CHANNELS];
};

uint8_t vol(int v) { return uint8_t(0x10 + v); } // volume column: set volume 0..64

// "A4", "C#5" -> XM note number (C-0 is 1).
uint8_t note(const char* name) {
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int n = steps[name[0] - 'A'];
    int i = 1;
    if (name[i] == '#') {
        n++;
        i++;
    }
    int octave = name[i] - '0';
    return uint8_t(octave * 12 + n + 1);
}

void put(Pattern& p, int row, int ch, uint8_t n, uint8_t ins, uint8_t v = 0, uint8_t fx = 0, uint8_t param = 0) {
    XmCell& c = p.cells[row][ch];
    c.note = n;
    c.instrument = ins;
    c.volume = v;
    c.effect = fx;
    c.param = param;
}

// The chords, one per bar of 16 rows.
struct Chord {
    const char* root;    // arpeggio note
    const char* bass;    // bass root
    const char* low;     // pad voices
    const char* high;
    bool minor;
};

const Chord AM = {"A4", "A2", "E4", "C5", true};
const Chord FM = {"F4", "F2", "F4", "C5", false};
const Chord CM = {"C4", "C3", "E4", "C5", false};
const Chord GM = {"G4", "G2", "D4", "B4", false};
const Chord EMIN = {"E4", "E2", "E4", "B4", true};
const Chord DMIN = {"D4", "D3", "F4", "A4", true};
const Chord EMAJ = {"E4", "E2", "G#4", "B4", false};

struct Progression {
    Chord bars[4];
};

const Progression PROG_A = {{AM, FM, CM, GM}};
const Progression PROG_B = {{FM, GM, EMIN, AM}};
const Progression PROG_B2 = {{DMIN, GM, CM, EMAJ}};
const Progression PROG_BREAK = {{AM, EMIN, FM, GM}};

// A melody line: "A4:3 C5:3 -:2 ^:1 ..." - note and length in rows; "-" rests
// (the previous note rings on), "^" releases the key.
void melody(Pattern& p, int ch, uint8_t ins, const char* line, int volume) {
    int row = 0;
    const char* s = line;
    while (*s && row < ROWS) {
        while (*s == ' ' || *s == '|') s++;
        if (!*s) break;
        char name[8] = {0};
        int k = 0;
        while (*s && *s != ':' && k < 7) name[k++] = *s++;
        if (*s == ':') s++;
        int length = 0;
        while (*s >= '0' && *s <= '9') length = length * 10 + (*s++ - '0');
        if (name[0] == '^') put(p, row, ch, KEY_OFF, 0);
        else if (name[0] != '-') {
            // the first note of a phrase and every beat get a small accent
            int v = volume + ((row % 4) == 0 ? 4 : 0);
            put(p, row, ch, note(name), ins, vol(v > 64 ? 64 : v));
        }
        row += length;
    }
}

enum { DRUMS_NONE, DRUMS_TICKS, DRUMS_KICK, DRUMS_BUILD, DRUMS_FULL, DRUMS_DRIVE, DRUMS_HALF };

// Drums for one pattern. roll: the last bar becomes a snare roll that doubles
// its pace halfway.
void drums(Pattern& p, int style, bool roll, bool crash) {
    for (int row = 0; row < ROWS; row++) {
        int beat = row % 16;
        bool last_bar = row >= 48;
        if (roll && last_bar) continue;
        bool kick = false, snare = false;
        switch (style) {
        case DRUMS_KICK: kick = beat % 4 == 0 && row >= 32; break;
        case DRUMS_BUILD: kick = beat % 4 == 0; break;
        case DRUMS_FULL:
        case DRUMS_DRIVE: kick = beat % 4 == 0 || (style == DRUMS_DRIVE && beat == 14); snare = beat == 4 || beat == 12; break;
        case DRUMS_HALF: kick = beat == 0 || beat == 10; snare = beat == 8; break;
        default: break;
        }
        if (kick) put(p, row, CH_KICK, note("C4"), INS_KICK, vol(beat == 0 ? 64 : 60));
        if (snare) put(p, row, CH_SNARE, note("C4"), INS_SNARE, vol(58));
        // ghost snares: started late in the sample, so only the soft tail sounds
        if ((style == DRUMS_FULL || style == DRUMS_DRIVE) && (beat == 7 || beat == 15) && row % 32 > 16)
            put(p, row, CH_SNARE, note("C4"), INS_SNARE, vol(18), FX_OFFSET, 0x08);

        // hats: C-4 closed, D-4 open
        if (style == DRUMS_TICKS && beat % 2 == 0)
            put(p, row, CH_HAT, note("C4"), INS_HAT, beat % 4 == 0 ? 0x88 : 0x8C);
        if (style == DRUMS_BUILD || style == DRUMS_HALF) {
            if (beat % 4 == 2) put(p, row, CH_HAT, note("D4"), INS_HAT, 0x86);
            else if (beat % 2 == 0) put(p, row, CH_HAT, note("C4"), INS_HAT, 0x8A);
        }
        if (style == DRUMS_FULL || style == DRUMS_DRIVE) {
            if (beat % 4 == 2) put(p, row, CH_HAT, note("D4"), INS_HAT, 0x92);
            else if (beat % 2 == 0) put(p, row, CH_HAT, note("C4"), INS_HAT, 0x80 + 2);
            else put(p, row, CH_HAT, note("C4"), INS_HAT, 0x8A);
        }
    }
    if (crash) {
        // an open hat with a full accent marks the section's start
        put(p, 0, CH_HAT, note("D4"), INS_HAT, 0x94);
    }
    if (roll) {
        // sixteenths rising in volume, at double speed for the last eight rows
        for (int row = 48; row < ROWS; row++) {
            int v = 14 + (row - 48) * 3;
            put(p, row, CH_SNARE, note("C4"), INS_SNARE, vol(v > 60 ? 60 : v));
            if (row % 4 == 0) put(p, row, CH_KICK, note("C4"), INS_KICK, vol(58));
        }
        p.cells[56][CH_KICK].effect = FX_SPEED;
        p.cells[56][CH_KICK].param = 3;
    }
}

enum { BASS_LONG, BASS_EIGHTHS, BASS_BOUNCE };

void bass(Pattern& p, const Progression& prog, int style) {
    for (int bar = 0; bar < 4; bar++) {
        const Chord& c = prog.bars[bar];
        uint8_t root = note(c.bass), up = uint8_t(root + 12);
        int r0 = bar * 16;
        switch (style) {
        case BASS_LONG:
            put(p, r0, CH_BASS, root, INS_BASS, vol(46));
            put(p, r0 + 8, CH_BASS, root, INS_BASS, vol(36));
            put(p, r0 + 14, CH_BASS, KEY_OFF, 0);
            break;
        case BASS_EIGHTHS:
            for (int k = 0; k < 16; k += 2) {
                put(p, r0 + k, CH_BASS, root, INS_BASS, vol(k % 4 == 0 ? 46 : 38));
                put(p, r0 + k + 1, CH_BASS, 0, 0, 0, FX_KEY_OFF, 0);
            }
            break;
        case BASS_BOUNCE: {
            // offbeat octave bounce; the key is released after every short note
            static const int8_t line[16] = {1, 0, 2, 0, 1, -1, 2, 0, 1, 0, 2, 0, 1, 2, 1, 2};
            for (int k = 0; k < 16; k++) {
                if (line[k] == 1) put(p, r0 + k, CH_BASS, root, INS_BASS, vol(k % 4 == 0 ? 44 : 38));
                else if (line[k] == 2) put(p, r0 + k, CH_BASS, up, INS_BASS, vol(32));
                else if (line[k] == -1) put(p, r0 + k, CH_BASS, KEY_OFF, 0);
            }
            // a pitch change without a restart slides into the next bar's root
            if (bar < 3) put(p, r0 + 15, CH_BASS, uint8_t(note(prog.bars[bar + 1].bass) + 12), 0, 0xF0);
            break;
        }
        default: break;
        }
    }
}

// The arpeggio: one note per bar with 0xy on every row (minor or major triad).
// fade_in: start quiet and rise with the volume column.
void arpeggio(Pattern& p, const Progression& prog, int volume, bool fade_in) {
    for (int bar = 0; bar < 4; bar++) {
        const Chord& c = prog.bars[bar];
        uint8_t param = c.minor ? 0x37 : 0x47;
        for (int k = 0; k < 16; k++) {
            int row = bar * 16 + k;
            if (k == 0 && (bar == 0 || !fade_in)) {
                put(p, row, CH_ARP, note(c.root), INS_ARP, vol(fade_in ? 4 : volume), FX_ARPEGGIO, param);
            } else if (k == 0) {
                // later bars of a fade-in change the pitch without restarting
                put(p, row, CH_ARP, note(c.root), 0, 0xF0, FX_ARPEGGIO, param);
            } else {
                uint8_t v = 0;
                if (fade_in && k == 9) v = 0x71; // +1 per tick, once a bar
                put(p, row, CH_ARP, 0, 0, v, FX_ARPEGGIO, param);
            }
        }
    }
}

// The pad: two voices; the first bar starts them (panned apart), the later
// bars change their pitch without a restart. swell: rise from quiet.
void pad(Pattern& p, const Progression& prog, int volume, bool swell, bool release_at_end) {
    for (int bar = 0; bar < 4; bar++) {
        const Chord& c = prog.bars[bar];
        int row = bar * 16;
        if (bar == 0) {
            int start = swell ? 8 : volume;
            put(p, row, CH_PAD_LOW, note(c.low), INS_PAD, 0xC5, FX_VOLUME, uint8_t(start));
            put(p, row, CH_PAD_HIGH, note(c.high), INS_PAD, 0xCB, FX_VOLUME, uint8_t(start));
        } else {
            put(p, row, CH_PAD_LOW, note(c.low), 0, 0xF0);
            put(p, row, CH_PAD_HIGH, note(c.high), 0, 0xF0);
        }
        if (swell && bar < 2) {
            // +1 per tick on two rows of each of the first two bars
            for (int k = 4; k < 16; k += 8) {
                put(p, row + k, CH_PAD_LOW, 0, 0, 0x71);
                put(p, row + k, CH_PAD_HIGH, 0, 0, 0x71);
            }
        }
    }
    if (release_at_end) {
        // a slow fade over the last bar (1 per tick), then the keys let go
        for (int row = 56; row < 63; row++) {
            put(p, row, CH_PAD_LOW, 0, 0, 0x61);
            put(p, row, CH_PAD_HIGH, 0, 0, 0x61);
        }
    }
}

// ---------------------------------------------------------------------------
// The melodies (16 rows a bar, four bars)

const char* const THEME_A =
    "A4:3 C5:3 E5:2 D5:2 C5:2 B4:2 C5:2 | A4:3 C5:3 F5:2 E5:4 C5:2 A4:2 |"
    "G4:3 C5:3 E5:2 G5:4 E5:2 D5:2 | B4:3 D5:3 G5:2 D5:4 B4:2 G4:2";
const char* const THEME_A2 =
    "A4:3 C5:3 E5:2 D5:2 C5:2 B4:2 C5:2 | A4:3 C5:3 F5:2 E5:4 C5:2 A4:2 |"
    "G4:3 C5:3 E5:2 G5:2 A5:2 G5:2 E5:2 | B4:3 D5:3 G5:2 F5:2 E5:2 D5:2 B4:2";
const char* const THEME_A_RETURN =
    "A4:3 C5:3 E5:2 D5:2 C5:2 B4:2 C5:2 | A4:3 C5:3 F5:2 E5:4 C5:2 A4:2 |"
    "G4:3 C5:3 E5:2 G5:4 E5:2 D5:2 | B4:2 C5:2 D5:2 E5:2 F5:2 G5:2 A5:2 B5:2";
const char* const THEME_B =
    "C6:6 A5:2 F5:4 A5:4 | B5:6 G5:2 D5:4 G5:4 | G5:6 E5:2 B4:4 E5:4 | A5:8 E5:4 C5:2 ^:2";
const char* const THEME_B2 =
    "D6:6 A5:2 F5:4 A5:4 | D6:6 B5:2 G5:4 B5:4 | C6:6 G5:2 E5:4 G5:4 | B5:4 G#5:4 E5:4 D5:2 B4:2";
const char* const BREAK_1 = "E5:12 ^:4 | B4:12 ^:4 | C5:8 A4:8 | D5:14 ^:2";
const char* const BREAK_2 = "E5:8 C5:8 | B4:8 E5:8 | F5:8 E5:4 C5:4 | D5:8 B4:4 G4:4";

// Lets the lead drift across the stereo field: the volume column slides the
// panning while Cxx carries the volume.
void drifting_lead(Pattern& p, const char* line, int volume) {
    melody(p, CH_LEAD, INS_LEAD, line, volume);
    for (int row = 0; row < ROWS; row++) {
        XmCell& c = p.cells[row][CH_LEAD];
        if (c.note && c.note != KEY_OFF) {
            c.effect = FX_VOLUME;
            c.param = uint8_t(volume);
            c.volume = (row / 16) % 2 ? 0xC4 : 0xCC; // start left or right
        } else if (!c.note) {
            c.volume = (row / 16) % 2 ? 0xE1 : 0xD1; // and glide the other way
        }
    }
}

std::vector<Pattern> compose(std::vector<uint8_t>& orders) {
    std::vector<Pattern> pats;
    auto fresh = [&]() -> Pattern& {
        pats.push_back(Pattern{});
        return pats.back();
    };

    {   // 0: intro - the pad swells, the arpeggio fades in, soft ticks at the end
        Pattern& p = fresh();
        pad(p, PROG_A, 30, true, false);
        arpeggio(p, PROG_A, 18, true);
        for (int row = 48; row < ROWS; row += 2)
            put(p, row, CH_HAT, note("C4"), INS_HAT, row % 4 ? 0x8E : 0x8A);
        put(p, 0, CH_KICK, 0, 0, 0, FX_SPEED, 125);
        put(p, 0, CH_SNARE, 0, 0, 0, FX_SPEED, 6);
    }
    {   // 1: intro with a beat coming in
        Pattern& p = fresh();
        pad(p, PROG_A, 30, false, false);
        arpeggio(p, PROG_A, 20, false);
        drums(p, DRUMS_TICKS, false, false);
        drums(p, DRUMS_KICK, false, false);
        for (int bar = 2; bar < 4; bar++) put(p, bar * 16, CH_BASS, note(PROG_A.bars[bar].bass), INS_BASS, vol(38));
    }
    {   // 2: build-up (the song comes back here)
        Pattern& p = fresh();
        pad(p, PROG_A, 28, false, false);
        arpeggio(p, PROG_A, 20, false);
        drums(p, DRUMS_BUILD, false, true);
        bass(p, PROG_A, BASS_LONG);
        put(p, 0, CH_SNARE, 0, 0, 0, FX_SPEED, 6);
    }
    {   // 3: build-up with bass eighths and a snare roll
        Pattern& p = fresh();
        pad(p, PROG_A, 28, false, false);
        arpeggio(p, PROG_A, 22, false);
        drums(p, DRUMS_BUILD, true, false);
        bass(p, PROG_A, BASS_EIGHTHS);
    }
    auto theme = [&](const Progression& prog, const char* line, int drum_style, bool crash) {
        Pattern& p = fresh();
        pad(p, prog, 24, false, false);
        arpeggio(p, prog, 14, false);
        drums(p, drum_style, false, crash);
        bass(p, prog, BASS_BOUNCE);
        melody(p, CH_LEAD, INS_LEAD, line, 50);
        put(p, 0, CH_SNARE, p.cells[0][CH_SNARE].note, p.cells[0][CH_SNARE].instrument,
            p.cells[0][CH_SNARE].volume, FX_SPEED, 6);
        return pats.size() - 1;
    };
    size_t a1 = theme(PROG_A, THEME_A, DRUMS_FULL, true);    // 4
    size_t a2 = theme(PROG_A, THEME_A2, DRUMS_FULL, false);  // 5
    size_t b1 = theme(PROG_B, THEME_B, DRUMS_DRIVE, true);   // 6
    size_t b2 = theme(PROG_B2, THEME_B2, DRUMS_DRIVE, false); // 7
    {   // 8: breakdown - pad, arpeggio and a drifting lead; the bass holds
        Pattern& p = fresh();
        pad(p, PROG_BREAK, 32, false, false);
        arpeggio(p, PROG_BREAK, 16, false);
        bass(p, PROG_BREAK, BASS_LONG);
        drifting_lead(p, BREAK_1, 36);
    }
    {   // 9: breakdown - half-time beat returns, roll into the theme
        Pattern& p = fresh();
        pad(p, PROG_BREAK, 30, false, false);
        arpeggio(p, PROG_BREAK, 18, false);
        bass(p, PROG_BREAK, BASS_EIGHTHS);
        drums(p, DRUMS_HALF, true, false);
        drifting_lead(p, BREAK_2, 38);
    }
    size_t a3 = theme(PROG_A, THEME_A_RETURN, DRUMS_FULL, true); // 10
    size_t b3;
    {   // 11: the last theme B fades its pad out towards the loop
        b3 = theme(PROG_B2, THEME_B2, DRUMS_DRIVE, false);
        pad(pats[b3], PROG_B2, 24, false, true);
    }
    orders = {0, 1, 2, 3, uint8_t(a1), uint8_t(a2), uint8_t(b1), uint8_t(b2), 8, 9,
              uint8_t(a3), uint8_t(a2), uint8_t(b1), uint8_t(b3)};
    return pats;
}

const int RESTART_ORDER = 2;

// ---------------------------------------------------------------------------
// Instruments

std::vector<XmInstrument> make_instruments() {
    std::vector<XmInstrument> list;
    list.push_back(make_instrument("kick", make_sample("kick", synth_kick(), true, 64)));
    list.push_back(make_instrument("snare", make_sample("snare", synth_snare(), true, 64)));

    // closed hat on notes below D-4, open hat from D-4 up (its relative note
    // takes back the two semitones, so both play at their own rate)
    XmInstrument hats = make_instrument("hats", make_sample("closed hat", synth_hat(0.09, 0.018, 0x9e3779b9u), false, 36));
    XmSample open = make_sample("open hat", synth_hat(0.42, 0.11, 0x7f4a7c15u), false, 26);
    open.relative_note = RELATIVE_NOTE - 2;
    hats.samples.push_back(open);
    for (int k = 50; k < 96; k++) hats.keymap[k] = 1;
    list.push_back(hats);

    list.push_back(make_instrument("bass", synth_bass()));
    XmInstrument lead = make_instrument("lead", synth_lead());
    lead.samples[0].panning = 140;
    list.push_back(lead);

    // The arpeggio swings left, then right, and settles at its sustain point
    // while the key is held; the loop behind it is the release wobble.
    XmInstrument arp = make_instrument("arpeggio", synth_arp());
    arp.panning.points = {{0, 32}, {6, 14}, {18, 50}, {24, 36}, {48, 28}};
    arp.panning.sustain = 3;
    arp.panning.loop_start = 3;
    arp.panning.loop_end = 4;
    arp.panning.flags = ENVELOPE_ON | ENVELOPE_SUSTAIN | ENVELOPE_LOOP;
    list.push_back(arp);

    // The pad pans slowly to and fro in a loop; the sustain point lies at the
    // end of the loop, where the loop turns it back.
    XmInstrument pad_ins = make_instrument("pad", synth_pad());
    pad_ins.panning.points = {{0, 32}, {48, 46}, {144, 18}, {240, 46}};
    pad_ins.panning.sustain = 3;
    pad_ins.panning.loop_start = 1;
    pad_ins.panning.loop_end = 3;
    pad_ins.panning.flags = ENVELOPE_ON | ENVELOPE_SUSTAIN | ENVELOPE_LOOP;
    pad_ins.fadeout = 0x80;
    list.push_back(pad_ins);
    return list;
}

// ---------------------------------------------------------------------------
// The file

// The whole song in the file's layout: the arrangement's patterns (a cell
// with every field stored plain, as it is shorter), then the instruments.
std::vector<uint8_t> build_song() {
    XmSong song;
    song.name = "Brontavel Quorimanth";
    song.tracker = "compose_song";
    song.channels = CHANNELS;
    song.restart = RESTART_ORDER;
    song.flags = 1; // linear frequencies
    song.speed = 6;
    song.bpm = 125;
    for (const Pattern& p : compose(song.orders)) {
        XmPattern pattern;
        pattern.rows = ROWS;
        pattern.cells.assign(&p.cells[0][0], &p.cells[0][0] + ROWS * CHANNELS);
        pattern.full_cells_plain = true;
        song.patterns.push_back(std::move(pattern));
    }
    song.song_length = uint16_t(song.orders.size());
    song.instruments = make_instruments();
    return xm_bytes(song);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compose_song OUT.xm\n");
        return 2;
    }
    std::vector<uint8_t> bytes = build_song();
    std::string out_path = argv[1];
    std::string temp_path = out_path + ".tmp";
    FILE* f = std::fopen(temp_path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "compose_song: cannot write %s\n", temp_path.c_str());
        return 1;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp_path.c_str(), out_path.c_str()) != 0) {
        std::fprintf(stderr, "compose_song: cannot write %s\n", out_path.c_str());
        std::remove(temp_path.c_str());
        return 1;
    }
    return 0;
}
