// mod_rule_files.cpp - the MOD rule files: small four-channel MOD songs
// (M.K.), each playing one rule of ProTracker as the format's players play
// it, with plain waveforms (a saw, a square, a long one-shot ramp) so that a
// spectral comparison sees at once a wrong pitch, a wrong volume or a note
// struck at the wrong time. rule_files writes them beside the XM rule files
// (NAME.mod); bench/faithfulness-rules compares the renders.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/rules/mod_rule_files.h"
#include "tools/common/mod_writer.h"

namespace {

enum : uint8_t {
    ARP = 0x0, PORTA_UP = 0x1, PORTA_DOWN = 0x2, TONE = 0x3, VIBRATO = 0x4, TONE_VOL = 0x5, VIB_VOL = 0x6,
    TREMOLO = 0x7, PAN = 0x8, OFFSET = 0x9, VOL_SLIDE = 0xA, JUMP = 0xB, VOLUME = 0xC, BREAK = 0xD, EXT = 0xE,
    SPEED = 0xF
};

std::vector<int8_t> saw(int32_t frames = 32, int32_t amplitude = 64) {
    std::vector<int8_t> out;
    for (int32_t i = 0; i < frames; i++) out.push_back(static_cast<int8_t>(-amplitude + 2 * amplitude * i / frames));
    return out;
}

std::vector<int8_t> square(int32_t frames = 32, int32_t amplitude = 48) {
    std::vector<int8_t> out;
    for (int32_t i = 0; i < frames; i++) out.push_back(static_cast<int8_t>(i < frames / 2 ? amplitude : -amplitude));
    return out;
}

// A one-shot sample whose sound changes along it (a saw whose period
// grows), so an offset into it is heard.
std::vector<int8_t> sweep(int32_t frames = 4096) {
    std::vector<int8_t> out;
    int32_t phase = 0;
    for (int32_t i = 0; i < frames; i++) {
        int32_t period = 16 + i / 128;
        out.push_back(static_cast<int8_t>(-60 + 120 * (phase % period) / period));
        phase++;
    }
    return out;
}

// Samples: 1 the looped saw, 2 the looped square at volume 40, 3 the
// one-shot sweep, 4 a looped saw an octave lower (64 frames).
ModSong song(int patterns = 1) {
    ModSong s;
    s.patterns.resize(static_cast<size_t>(patterns));
    for (ModPattern& p : s.patterns) p.cells.resize(64 * 4);
    s.orders.clear();
    for (int i = 0; i < patterns; i++) s.orders.push_back(static_cast<uint8_t>(i));
    s.song_length = patterns;
    s.samples.push_back(mod_sample(saw()));
    s.samples.push_back(mod_sample(square(), true, 40));
    s.samples.push_back(mod_sample(sweep(), false));
    s.samples.push_back(mod_sample(saw(64, 50)));
    return s;
}

void put(ModSong& s, int pattern, int row, int channel, const char* note, uint8_t sample, uint8_t effect = 0,
         uint8_t param = 0) {
    s.patterns[static_cast<size_t>(pattern)].cells[static_cast<size_t>(row * 4 + channel)] =
        ModCell{note ? mod_period(note) : static_cast<uint16_t>(0), sample, effect, param};
}

// The song's end: a break on the last row played (one pattern, 32 rows).
void end_at(ModSong& s, int pattern, int row) { put(s, pattern, row, 3, nullptr, 0, BREAK, 0); }

// F: below 32 the speed, from 32 on the tempo (F1F and F20 side by side).
ModSong speed_tempo() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1);
    put(s, 0, 4, 0, "E-2", 1, SPEED, 0x03);
    put(s, 0, 8, 0, "G-2", 1, SPEED, 0x1F);
    put(s, 0, 10, 0, "C-3", 1, SPEED, 0x20);
    put(s, 0, 16, 0, "G-2", 1, SPEED, 0x06);
    put(s, 0, 20, 0, "E-2", 1, SPEED, 0xFF);
    put(s, 0, 28, 0, "C-2", 1, SPEED, 0x7D);
    end_at(s, 0, 31);
    return s;
}

// F from 0x20 in a file another tracker saved (a sample of frames with a
// loop of 0 words, where ProTracker writes 1): the tempo starts on the tick
// it is set on, beside a speed in another channel too.
ModSong tempo_at_once() {
    ModSong s = song();
    s.samples[2].loop_length = 0;
    put(s, 0, 0, 0, "C-2", 1, SPEED, 0x03);
    put(s, 0, 0, 2, nullptr, 0, SPEED, 0x5A);
    put(s, 0, 2, 0, "E-2", 1);
    put(s, 0, 4, 0, "G-2", 1, SPEED, 0xA0);
    put(s, 0, 6, 1, "C-2", 3);
    put(s, 0, 8, 0, "C-3", 1, SPEED, 0x40);
    put(s, 0, 8, 2, nullptr, 0, SPEED, 0x05);
    put(s, 0, 10, 0, "G-2", 1);
    put(s, 0, 12, 0, "E-2", 1, SPEED, 0x7D);
    put(s, 0, 14, 0, "C-2", 1);
    end_at(s, 0, 17);
    return s;
}

// E8x: the channel's panning in sixteen steps (ProTracker itself leaves it
// to the song's own code; the players pan).
ModSong e8x() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1, EXT, 0x80);
    put(s, 0, 4, 0, "E-2", 1, EXT, 0x8F);
    put(s, 0, 8, 0, "G-2", 1, EXT, 0x88);
    put(s, 0, 12, 1, "C-2", 2, EXT, 0x84);
    put(s, 0, 16, 0, "C-3", 1, PAN, 0x40);
    put(s, 0, 20, 1, "E-2", 2, PAN, 0xC0);
    put(s, 0, 24, 0, "G-2", 1, 0, 0);
    end_at(s, 0, 31);
    return s;
}

// EFx: the invert loop (funk repeat) running through a looped sample.
ModSong efx() {
    ModSong s = song();
    s.samples[3] = mod_sample(saw(256, 60));
    put(s, 0, 0, 0, "C-2", 4, EXT, 0xF8);
    put(s, 0, 8, 0, nullptr, 0, EXT, 0xFF);
    put(s, 0, 16, 0, nullptr, 0, EXT, 0xF0);
    put(s, 0, 20, 1, "C-2", 4, EXT, 0xF4);
    end_at(s, 0, 31);
    return s;
}

// 9xx past the sample's end: on the one-shot sweep and on the looped saw.
ModSong offset_past_end() {
    ModSong s = song();
    s.samples[1] = mod_sample(saw(512, 60));
    s.samples[1].loop_start = 128;
    s.samples[1].loop_length = 128;
    put(s, 0, 0, 0, "C-2", 3, OFFSET, 0x08);
    put(s, 0, 4, 0, "C-2", 3, OFFSET, 0x20);
    put(s, 0, 8, 0, "C-2", 3, 0, 0);
    put(s, 0, 12, 1, "C-2", 2, OFFSET, 0x01);
    put(s, 0, 16, 1, "C-2", 2, OFFSET, 0x04);
    put(s, 0, 20, 1, "E-2", 2, OFFSET, 0);
    put(s, 0, 24, 0, "C-2", 3, OFFSET, 0);
    end_at(s, 0, 31);
    return s;
}

// 3xx's memory: 300 goes on at the last speed, 5xy slides on with it, 1xx
// and 2xx keep their own.
ModSong tone_portamento_memory() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1);
    put(s, 0, 2, 0, "G-2", 0, TONE, 0x08);
    put(s, 0, 6, 0, "C-2", 0, TONE, 0x00);
    put(s, 0, 10, 0, "A-2", 0, TONE_VOL, 0x01);
    put(s, 0, 14, 0, nullptr, 0, PORTA_UP, 0x02);
    put(s, 0, 16, 0, "C-2", 0, TONE, 0x00);
    put(s, 0, 20, 0, nullptr, 0, PORTA_DOWN, 0x00);
    put(s, 0, 22, 0, "G-2", 1, TONE, 0x00);
    end_at(s, 0, 31);
    return s;
}

// 4xy's memory: each nibble kept apart, 6xy vibrating on with it.
ModSong vibrato_memory() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1, VIBRATO, 0x48);
    put(s, 0, 4, 0, nullptr, 0, VIBRATO, 0x00);
    put(s, 0, 8, 0, nullptr, 0, VIBRATO, 0x80);
    put(s, 0, 12, 0, nullptr, 0, VIBRATO, 0x03);
    put(s, 0, 16, 0, nullptr, 0, VIB_VOL, 0x02);
    put(s, 0, 20, 0, "E-2", 1, VIBRATO, 0x00);
    put(s, 0, 24, 0, nullptr, 0, VIB_VOL, 0x10);
    end_at(s, 0, 31);
    return s;
}

// A sample number without a note: the same sample's number sets its volume
// back; another's takes its volume.
ModSong sample_number_alone() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1, VOLUME, 0x10);
    put(s, 0, 4, 0, nullptr, 1);
    put(s, 0, 8, 0, nullptr, 0, VOLUME, 0x08);
    put(s, 0, 12, 0, nullptr, 2);
    put(s, 0, 16, 1, "E-2", 2, VOL_SLIDE, 0x04);
    put(s, 0, 20, 1, nullptr, 2);
    put(s, 0, 24, 1, nullptr, 1);
    end_at(s, 0, 31);
    return s;
}

// E6x: a loop of two rows played three times, then one with a note on its
// start row, and a second loop after the first in the same pattern.
ModSong pattern_loop() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1);
    put(s, 0, 2, 0, "E-2", 1, EXT, 0x60);
    put(s, 0, 3, 0, "G-2", 1, EXT, 0x62);
    put(s, 0, 6, 1, "C-2", 2, EXT, 0x60);
    put(s, 0, 8, 1, "D-2", 2);
    put(s, 0, 9, 1, "F-2", 2, EXT, 0x61);
    put(s, 0, 10, 0, "C-3", 1, EXT, 0x61);
    end_at(s, 0, 15);
    return s;
}

// EEx: a row repeated, its notes struck once, its slides running on.
ModSong pattern_delay() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1, EXT, 0xE2);
    put(s, 0, 1, 0, "E-2", 1, VOL_SLIDE, 0x04);
    put(s, 0, 1, 1, nullptr, 0, EXT, 0xE3);
    put(s, 0, 3, 0, "G-2", 1, EXT, 0x93);
    put(s, 0, 3, 1, "C-2", 2, EXT, 0xE1);
    put(s, 0, 6, 0, "C-3", 1, PORTA_DOWN, 0x04);
    put(s, 0, 6, 1, nullptr, 0, EXT, 0xE2);
    put(s, 0, 9, 0, "E-2", 1, EXT, 0xD2);
    put(s, 0, 9, 1, nullptr, 0, EXT, 0xE1);
    end_at(s, 0, 15);
    return s;
}

// A sample number alone while a looped sample plays: the new sample takes
// over (ProTracker swaps it in when the playing loop comes round).
ModSong sample_swap() {
    ModSong s = song();
    s.samples[2] = mod_sample(square(256, 40), true, 64);
    s.samples[0] = mod_sample(saw(256, 64));
    put(s, 0, 0, 0, "C-2", 1);
    put(s, 0, 4, 0, nullptr, 3);
    put(s, 0, 8, 0, nullptr, 1);
    put(s, 0, 12, 0, nullptr, 4);
    put(s, 0, 16, 1, "E-2", 3);
    put(s, 0, 20, 1, nullptr, 1);
    end_at(s, 0, 27);
    return s;
}

// Finetune: the sixteen finetunes of the saw on one note, then E5x.
ModSong finetune() {
    ModSong s = song();
    s.samples.clear();
    for (int f = -8; f < 8; f++) {
        ModSample sample = mod_sample(saw());
        sample.finetune = static_cast<int8_t>(f);
        s.samples.push_back(sample);
    }
    for (int i = 0; i < 16; i++) put(s, 0, i * 2, 0, i % 2 ? "A-2" : "C-2", static_cast<uint8_t>(i + 1));
    put(s, 0, 32, 1, "C-2", 9, EXT, 0x57);
    put(s, 0, 36, 1, "C-2", 9, EXT, 0x59);
    end_at(s, 0, 39);
    return s;
}

// The Amiga's period limits: slides up past B-3 (113) and down past C-1
// (856), and a note an octave above the table.
ModSong period_limits() {
    ModSong s = song();
    put(s, 0, 0, 0, "A-3", 1, PORTA_UP, 0x10);
    put(s, 0, 8, 0, "D-1", 1, PORTA_DOWN, 0x10);
    put(s, 0, 16, 0, "G-3", 1, TONE, 0x00);
    put(s, 0, 17, 0, nullptr, 0, PORTA_UP, 0x20);
    s.patterns[0].cells[20 * 4 + 1] = ModCell{57, 1, 0, 0};
    s.patterns[0].cells[24 * 4 + 1] = ModCell{1712, 1, 0, 0};
    end_at(s, 0, 31);
    return s;
}

// 0xy: the chord's tick order (ProTracker counts the row's ticks from 0).
ModSong arpeggio() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1, ARP, 0x47);
    put(s, 0, 4, 0, nullptr, 0, SPEED, 0x04);
    put(s, 0, 5, 0, nullptr, 0, ARP, 0x37);
    put(s, 0, 8, 0, nullptr, 0, SPEED, 0x05);
    put(s, 0, 9, 0, nullptr, 0, ARP, 0xC0);
    put(s, 0, 12, 0, nullptr, 0, SPEED, 0x03);
    put(s, 0, 13, 0, nullptr, 0, ARP, 0x0C);
    put(s, 0, 16, 0, nullptr, 0, SPEED, 0x06);
    end_at(s, 0, 23);
    return s;
}

// Ayx: the up nibble wins; the slide stops at 0 and 64.
ModSong volume_slide() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1, VOL_SLIDE, 0x0F);
    put(s, 0, 4, 0, nullptr, 0, VOL_SLIDE, 0x42);
    put(s, 0, 12, 0, nullptr, 0, VOL_SLIDE, 0xF0);
    put(s, 0, 16, 1, "C-2", 2, VOL_SLIDE, 0x01);
    put(s, 0, 20, 1, nullptr, 0, EXT, 0xA4);
    put(s, 0, 22, 1, nullptr, 0, EXT, 0xB8);
    end_at(s, 0, 27);
    return s;
}

// E4x and E7x: waveforms 0 sine, 1 ramp down, 2 square from a new note,
// then 4 and 5 (not restarted by the note four rows on). ProTracker plays
// the waves from a row's second tick, and turns the tremolo's ramp over by
// the vibrato's position (a quirk FastTracker 2 kept). Waveform 3 is not
// here: ProTracker plays it as the square, openmpt123 a random wave of its
// own.
ModSong waveforms() {
    ModSong s = song();
    for (int w = 0; w < 3; w++) {
        put(s, 0, w * 8, 0, "C-2", 1, EXT, static_cast<uint8_t>(0x40 + w));
        for (int r = 1; r < 8; r++) put(s, 0, w * 8 + r, 0, nullptr, 0, VIBRATO, 0x48);
        put(s, 0, 24 + w * 8, 1, "C-2", 2, EXT, static_cast<uint8_t>(0x70 + w));
        for (int r = 1; r < 8; r++) put(s, 0, 24 + w * 8 + r, 1, nullptr, 0, TREMOLO, 0x4C);
    }
    put(s, 0, 48, 0, nullptr, 0, EXT, 0x44);
    put(s, 0, 49, 0, "C-2", 1, VIBRATO, 0x48);
    for (int r = 50; r < 56; r++) put(s, 0, r, 0, nullptr, 0, VIBRATO, 0x00);
    put(s, 0, 52, 0, "E-2", 1, VIBRATO, 0x00);
    put(s, 0, 56, 1, nullptr, 0, EXT, 0x75);
    put(s, 0, 57, 1, "C-2", 2, TREMOLO, 0x4C);
    for (int r = 58; r < 64; r++) put(s, 0, r, 1, nullptr, 0, TREMOLO, 0x00);
    put(s, 0, 60, 1, "E-2", 2, TREMOLO, 0x00);
    return s;
}

// How the volume moves between two levels, at a slow tempo (F20: one tick
// 3445 frames) so the way is heard: ProTracker sets the volume at once, and
// players ramp it over a short moment, volume slides (Axy, EAx, EBx, 6xy)
// alike; only the tremolo, which moves the volume played and not the
// channel's, moves a sounding note over the whole tick.
ModSong volume_ramps() {
    ModSong s = song();
    put(s, 0, 0, 0, "C-2", 1, SPEED, 0x03);
    put(s, 0, 1, 0, nullptr, 0, SPEED, 0x20);
    put(s, 0, 2, 0, nullptr, 0, VOL_SLIDE, 0x0F);
    put(s, 0, 3, 0, nullptr, 0, VOL_SLIDE, 0xF0);
    put(s, 0, 4, 0, nullptr, 0, VOLUME, 0x10);
    put(s, 0, 5, 0, nullptr, 0, EXT, 0xAC);
    put(s, 0, 6, 0, nullptr, 0, EXT, 0xAC);
    put(s, 0, 7, 0, nullptr, 0, VOLUME, 0x30);
    for (int r = 8; r < 16; r++) put(s, 0, r, 0, nullptr, 0, TREMOLO, r == 8 ? 0x6F : 0x00);
    put(s, 0, 16, 0, nullptr, 0, VIB_VOL, 0x08);
    put(s, 0, 17, 0, nullptr, 0, VOLUME, 0x40);
    put(s, 0, 18, 1, "C-2", 2, TREMOLO, 0x4C);
    for (int r = 19; r < 24; r++) put(s, 0, r, 1, nullptr, 0, TREMOLO, 0x00);
    end_at(s, 0, 25);
    return s;
}

struct ModRule {
    const char* name;
    const char* summary;
    ModSong (*build)();
};

const ModRule MOD_RULES[] = {
    {"m01-speed-tempo-split", "F below 0x20 the speed, from 0x20 the tempo", speed_tempo},
    {"m02-e8x-and-8xx-panning", "E8x and 8xx pan the channel", e8x},
    {"m03-efx-invert-loop", "EFx's invert loop through a looped sample", efx},
    {"m04-offset-past-end", "9xx past the end of a one-shot and a looped sample", offset_past_end},
    {"m05-tone-portamento-memory", "3xx's speed kept for 300 and 5xy, apart from 1xx and 2xx", tone_portamento_memory},
    {"m06-vibrato-memory", "4xy's nibbles kept apart, 6xy on with them", vibrato_memory},
    {"m07-sample-number-alone", "a sample number without a note", sample_number_alone},
    {"m08-pattern-loop", "E6x loops, one after another in a pattern", pattern_loop},
    {"m09-pattern-delay", "EEx with notes, slides, E9x and EDx", pattern_delay},
    {"m10-sample-swap", "another sample's number while a looped sample plays", sample_swap},
    {"m11-finetune", "the sixteen finetunes and E5x", finetune},
    {"m12-period-limits", "slides past the Amiga's limits and notes beyond the table", period_limits},
    {"m13-arpeggio-tick-order", "0xy's tick order at speeds 3 to 6", arpeggio},
    {"m14-volume-slides", "Axy's nibbles, EAx and EBx", volume_slide},
    {"m15-tempo-at-once", "F's tempo at once in a file another tracker saved", tempo_at_once},
    {"m16-waveforms", "E4x and E7x: sine, ramp and square, and the waves no note restarts", waveforms},
    {"m17-volume-ramps", "volume slides ramped as sets, the tremolo over the tick", volume_ramps},
};

} // namespace

void list_mod_rules() {
    for (const ModRule& rule : MOD_RULES) printf("%-44s %s\n", rule.name, rule.summary);
}

int write_mod_rules(const char* folder, int word_count, char** words, bool* failed) {
    int written = 0;
    for (const ModRule& rule : MOD_RULES) {
        bool wanted = word_count == 0;
        for (int i = 0; i < word_count; i++) wanted = wanted || strstr(rule.name, words[i]);
        if (!wanted) continue;
        std::vector<uint8_t> bytes = mod_bytes(rule.build());
        std::string path = std::string(folder) + "/" + rule.name + ".mod";
        FILE* file = fopen(path.c_str(), "wb");
        if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || fclose(file) != 0) {
            fprintf(stderr, "rule_files: cannot write %s\n", path.c_str());
            *failed = true;
            return written;
        }
        written++;
    }
    return written;
}
