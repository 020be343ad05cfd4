// mod_loader.cpp - the MOD loader: fills the song model from a song of the
// Amiga trackers (ProTracker and its family, and the old 15-sample
// Soundtracker files), read through the stream operations.
//
// The format is found from the bytes: a four-byte tag after the order table
// names the 31-sample layouts and their channels (M.K., M!K!, FLT4, 4CHN,
// 6CHN, 8CHN, xCHN, xxCH up to 32 channels, FLT8 with its patterns stored as
// two four-channel halves); a file without a tag is taken as a 15-sample
// Soundtracker song only when every field of its header is one such a
// tracker could write. Each sample becomes an instrument of one sample; a
// cell's Amiga period becomes the nearest note of the ProTracker table (the
// song plays Amiga periods, not linear ones); loops and lengths are stored in
// words. A sample longer than the bytes the file still holds is cut at the
// file's end, and patterns missing from a file cut short are empty, as the
// format's players read them.
//
// It relies on loader.cpp for the song's memory (freed by song_free) and
// reports failures through load_failed, the loader's one reason line.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "music/mod_loader.h"
#include "music/cell.h"
#include "music/profile.h"
#include "music/profile_protracker.h"

static const int32_t TITLE_BYTES = 20;
static const int32_t SAMPLE_HEADER_BYTES = 30;
static const int32_t ORDER_SLOTS = 128;
static const int32_t ROWS = 64;
static const int32_t CELL_BYTES = 4;
static const int32_t LONG_SAMPLES = 31;
static const int32_t SHORT_SAMPLES = 15;
static const int32_t LONG_TAG_AT = 1080;  // after 20 + 31 x 30 + 2 + 128 bytes
static const int32_t SHORT_PATTERNS_AT = 600; // 20 + 15 x 30 + 2 + 128 bytes
static const int32_t MAX_VOLUME = 64;
static const int32_t HIGHEST_PATTERN = 127;

constexpr int32_t PROTRACKER_PERIODS[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// ProTracker's periods (PROTRACKER_PERIODS, C-1 to B-3) and the trackers'
// octaves beyond them (double and half): the notes a cell's period is read
// as. Period 428 (C-2) is the song model's C-4, the note that plays a sample
// at its own rate.
static const int32_t C1_CELL_NOTE = 37;
static const int32_t TABLE_NOTES = 60; // from one octave below C-1 to one above B-3

static constexpr int32_t table_period_of(int32_t index) {
    if (index < 12) return PROTRACKER_PERIODS[index] * 2;
    if (index < 48) return PROTRACKER_PERIODS[index - 12];
    return (PROTRACKER_PERIODS[index - 24] + 1) / 2;
}

static constexpr int32_t HIGHEST_TABLE_PERIOD = table_period_of(0);
static constexpr int32_t LOWEST_TABLE_PERIOD = table_period_of(TABLE_NOTES - 1);

// The note of every period within the table's reach, worked out once when
// the program is built: each period lies between two neighbours of the table
// (which falls steadily) and is nearer in pitch to the higher one, a, than
// to the lower one, b, when a / p < p / b, that is when a x b < p x p. No
// period's square equals the product of two neighbours, so there are no
// ties to settle.
struct PeriodNotes {
    uint8_t notes[HIGHEST_TABLE_PERIOD + 1];
};

static constexpr PeriodNotes period_notes() {
    PeriodNotes table = {};
    int32_t above = 0; // the table's period at or above p
    for (int32_t p = HIGHEST_TABLE_PERIOD; p >= LOWEST_TABLE_PERIOD; p--) {
        while (above + 1 < TABLE_NOTES && table_period_of(above + 1) >= p) above++;
        int32_t a = table_period_of(above);
        int32_t nearest = above;
        if (p < a && above + 1 < TABLE_NOTES && p * p < a * table_period_of(above + 1)) nearest = above + 1;
        table.notes[p] = static_cast<uint8_t>(C1_CELL_NOTE - 12 + nearest);
    }
    return table;
}

static constexpr PeriodNotes PERIOD_NOTES = period_notes();
static_assert(PERIOD_NOTES.notes[856] == C1_CELL_NOTE && PERIOD_NOTES.notes[428] == C1_CELL_NOTE + 12);

// The cell note (1..96) nearest to an Amiga period; 0 for no period. Within
// the table the nearest of its periods; beyond it, the equal-tempered note
// nearest (clamped to the song model's notes).
int32_t mod_note_of_period(int32_t period) {
    if (period <= 0) return 0;
    if (period <= HIGHEST_TABLE_PERIOD && period >= LOWEST_TABLE_PERIOD) return PERIOD_NOTES.notes[period];
    int32_t note = static_cast<int32_t>(std::lround(49 + 12.0 * std::log2(428.0 / period)));
    return note < 1 ? 1 : note > 96 ? 96 : note;
}

// ---------------------------------------------------------------------------
// Reading helpers: every read is zero-filled first, so bytes past the end of
// the stream read as zeros.

static void read_bytes(SongStream* stream, void* destination, int32_t count) {
    memset(destination, 0, static_cast<size_t>(count));
    stream_read(destination, count, stream);
}

static uint32_t get_be16(const uint8_t* bytes) { return static_cast<uint32_t>(bytes[0] << 8 | bytes[1]); }

static int64_t stream_size(SongStream* stream) {
    stream_seek(stream, 0, SEEK_FROM_END);
    int64_t size = stream_tell(stream);
    stream_seek(stream, 0, SEEK_FROM_START);
    return size < 0 ? 0 : size;
}

// ---------------------------------------------------------------------------
// The layout: which tag, how many channels

struct ModLayout {
    int32_t samples;     // 31 or 15
    int32_t channels;
    bool flt8;           // patterns stored as two four-channel halves
    int32_t patterns_at; // where the first pattern begins
};

static bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// The channels a tag names: 0 for a tag of no 31-sample layout, -1 for one
// naming more channels than the player has (the count in *named).
static int32_t tag_channels(const uint8_t* tag, bool* flt8, int32_t* named) {
    static const struct {
        const char* tag;
        int32_t channels;
    } KNOWN[] = {{"M.K.", 4}, {"M!K!", 4}, {"M&K!", 4}, {"FLT4", 4}, {"N.T.", 4}, {"FLT8", 8},
                 {"OKTA", 8}, {"OCTA", 8}, {"CD81", 8}};
    *flt8 = memcmp(tag, "FLT8", 4) == 0;
    for (const auto& known : KNOWN) {
        if (memcmp(tag, known.tag, 4) == 0) return known.channels;
    }
    int32_t count = 0;
    if (is_digit(tag[0]) && memcmp(tag + 1, "CHN", 3) == 0) count = tag[0] - '0';
    else if (is_digit(tag[0]) && is_digit(tag[1]) && tag[2] == 'C' && tag[3] == 'H') count = (tag[0] - '0') * 10 + tag[1] - '0';
    else return 0;
    *named = count;
    if (count < 1 || count > MAX_CHANNELS) return -1;
    return count;
}

// A 15-sample Soundtracker song has no tag, so it is told apart by its
// header alone, as openmpt123 tells it: no finetunes (those trackers had
// none), volumes of at most 64, samples of at most 64 KB, a song length of 1
// to 128, an order table of the 64 patterns those trackers had, and at
// least its first pattern in the file.
static const int32_t SOUNDTRACKER_PATTERNS = 64;
static const uint32_t SOUNDTRACKER_LONGEST_WORDS = 32768;

static bool looks_like_soundtracker(const uint8_t* head, int64_t size) {
    if (size < SHORT_PATTERNS_AT + ROWS * 4 * CELL_BYTES) return false;
    for (int32_t s = 0; s < SHORT_SAMPLES; s++) {
        const uint8_t* header = head + TITLE_BYTES + s * SAMPLE_HEADER_BYTES;
        if (header[24] != 0 || header[25] > MAX_VOLUME) return false;
        if (get_be16(header + 22) > SOUNDTRACKER_LONGEST_WORDS) return false;
    }
    const uint8_t* orders = head + TITLE_BYTES + SHORT_SAMPLES * SAMPLE_HEADER_BYTES;
    if (orders[0] < 1 || orders[0] > ORDER_SLOTS) return false;
    for (int32_t i = 0; i < ORDER_SLOTS; i++) {
        if (orders[2 + i] >= SOUNDTRACKER_PATTERNS) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Samples

// The sample header's fields in the song model: lengths and loops in
// frames, a loop only when it is longer than one word, a loop reaching past
// the sample's end kept inside it (a loop start stored in bytes, as some
// trackers wrote, taken as such where that fits).
static void read_sample_header(Sample* sample, const uint8_t* header, bool loop_start_in_bytes) {
    uint32_t length = get_be16(header + 22) * 2;
    int32_t nibble = header[24] & 0x0F;
    sample->finetune = static_cast<int8_t>((nibble >= 8 ? nibble - 16 : nibble) * 16);
    sample->volume = static_cast<uint8_t>(header[25] > MAX_VOLUME ? MAX_VOLUME : header[25]);
    uint32_t loop_start = get_be16(header + 26) * (loop_start_in_bytes ? 1 : 2);
    uint32_t loop_length = get_be16(header + 28) * 2;
    sample->length = length;
    sample->bits = 8;
    sample->panning = 128;
    sample->relative_note = 0;
    if (loop_length > 2 && loop_start + loop_length > length && loop_start / 2 + loop_length <= length) {
        loop_start /= 2;
    }
    if (loop_length > 2 && loop_start < length) {
        sample->loop_mode = LOOP_FORWARD;
        sample->loop_start = loop_start;
        sample->loop_length = loop_start + loop_length > length ? length - loop_start : loop_length;
    } else {
        sample->loop_mode = LOOP_NONE;
        sample->loop_start = 0;
        sample->loop_length = length;
    }
}

// Cuts a sample to the bytes the stream still holds, keeping its loop inside.
static void fit_sample(Sample* sample, int64_t bytes_left) {
    if (bytes_left < 0) bytes_left = 0;
    if (sample->length > bytes_left) sample->length = static_cast<uint32_t>(bytes_left);
    if (sample->loop_mode == LOOP_NONE || sample->loop_start >= sample->length) {
        sample->loop_mode = LOOP_NONE;
        sample->loop_start = 0;
        sample->loop_length = sample->length;
    } else if (sample->loop_start + sample->loop_length > sample->length) {
        sample->loop_length = sample->length - sample->loop_start;
    }
}

// A MOD sample's block: the zero frame before the data, the frames and the
// spare ones after them, then a copy of all of that as loaded, so that a
// song whose invert loop (EFx) has changed its samples starts afresh.
static size_t block_frames(const Sample* sample) { return sample->length + 1 + SAMPLE_SPARE_FRAMES; }

void mod_restore_samples(Song* song) {
    for (int32_t i = 0; i < song->instrument_count; i++) {
        Sample* sample = song->instruments[i].samples[0];
        if (!sample->data) continue;
        int16_t* block = sample->data - 1;
        memcpy(block, block + block_frames(sample), block_frames(sample) * sizeof(int16_t));
    }
}

// Signed 8-bit frames as they stand (no deltas), widened to 16 bits, with
// the guard frame at the loop end.
static bool read_sample_data(Song* song, SongStream* stream, Sample* sample, int64_t size, int32_t index) {
    fit_sample(sample, size - stream_tell(stream));
    if (sample->length == 0) return true;
    size_t length = sample->length;
    int16_t* block = static_cast<int16_t*>(calloc(2 * block_frames(sample), sizeof(int16_t)));
    uint8_t* raw = static_cast<uint8_t*>(calloc(length * 2 + 16, 1));
    if (!block || !raw) {
        free(block);
        free(raw);
        return load_failed("out of memory");
    }
    int32_t byte_count = static_cast<int32_t>(length);
    if (song->sample_read_callback) {
        song->sample_read_callback(raw, byte_count, 8, index, 0);
        stream_seek(stream, byte_count, SEEK_FROM_HERE);
    } else {
        stream_read(raw, byte_count, stream);
    }
    int16_t* data = block + 1;
    for (size_t k = 0; k < length; k++) data[k] = static_cast<int16_t>(static_cast<uint16_t>(raw[k] << 8));
    free(raw);
    sample->bits = 16;
    if (sample->loop_mode == LOOP_FORWARD) data[sample->loop_start + sample->loop_length] = data[sample->loop_start];
    sample->data = data;
    memcpy(block + block_frames(sample), block, block_frames(sample) * sizeof(int16_t));
    return true;
}

// ---------------------------------------------------------------------------
// Patterns

static void read_cell(const uint8_t* bytes, PatternCell* cell) {
    int32_t period = static_cast<int32_t>((bytes[0] & 0x0F) << 8 | bytes[1]);
    cell->note = static_cast<uint8_t>(mod_note_of_period(period));
    cell->instrument = static_cast<uint8_t>((bytes[0] & 0xF0) | bytes[2] >> 4);
    cell->volume = 0;
    cell->effect = bytes[2] & 0x0F;
    cell->param = bytes[3];
}

static bool allocate_cells(Song* song, Pattern* pattern) {
    pattern->rows = ROWS;
    pattern->cells = static_cast<PatternCell*>(
        calloc(static_cast<size_t>(ROWS) * song->channel_count, sizeof(PatternCell)));
    return pattern->cells != nullptr || load_failed("out of memory");
}

// Reads the file's patterns; a file that ends inside them leaves the rest
// empty (and no sample data after them).
static bool read_patterns(Song* song, SongStream* stream, const ModLayout& layout, int32_t file_patterns) {
    int32_t stored_channels = layout.flt8 ? 4 : layout.channels;
    int32_t row_bytes = stored_channels * CELL_BYTES;
    std::vector<uint8_t> bytes(static_cast<size_t>(row_bytes) * ROWS);
    for (int32_t p = 0; p < song->pattern_slots; p++) {
        if (!allocate_cells(song, &song->patterns[p])) return false;
    }
    for (int32_t p = 0; p < file_patterns; p++) {
        Pattern* pattern = &song->patterns[p];
        for (int32_t half = 0; half < (layout.flt8 ? 2 : 1); half++) {
            read_bytes(stream, bytes.data(), static_cast<int32_t>(bytes.size()));
            for (int32_t row = 0; row < ROWS; row++) {
                for (int32_t c = 0; c < stored_channels; c++) {
                    PatternCell* cell = &pattern->cells[row * song->channel_count + half * 4 + c];
                    read_cell(&bytes[static_cast<size_t>(row * row_bytes + c * CELL_BYTES)], cell);
                }
            }
        }
    }
    return true;
}

// ProTracker has no panning command; the players read 8xx and E8x as one
// by what the whole song uses: a song whose panning values (8xx's
// parameter, E8x's x times 17) all stay below 0x30 uses them for something
// else (a demo's sync marks), and they pan nothing; one whose values stay
// below 0x80 pans with 8xx in half steps (0x40 the middle); any other pans
// with 8xx over the full 0 to 255. The cells are stored as they then play.
static const int32_t LOWEST_PANNING_SONG = 0x30;
static const int32_t FULL_PANNING_SONG = 0x80;

static bool is_e8x(const PatternCell& cell) { return cell.effect == EFFECT_EXTENDED && (cell.param >> 4) == 0x8; }

static void settle_panning_commands(Song* song) {
    int32_t cells = ROWS * song->channel_count;
    int32_t highest = -1;
    for (int32_t p = 0; p < song->pattern_slots; p++) {
        for (int32_t i = 0; i < cells; i++) {
            const PatternCell& cell = song->patterns[p].cells[i];
            int32_t value = cell.effect == EFFECT_SET_PANNING ? cell.param : is_e8x(cell) ? (cell.param & 0x0F) * 17 : -1;
            if (value > highest) highest = value;
        }
    }
    if (highest < 0 || highest >= FULL_PANNING_SONG) return;
    for (int32_t p = 0; p < song->pattern_slots; p++) {
        for (int32_t i = 0; i < cells; i++) {
            PatternCell& cell = song->patterns[p].cells[i];
            if (highest < LOWEST_PANNING_SONG && (cell.effect == EFFECT_SET_PANNING || is_e8x(cell))) {
                cell.effect = 0;
                cell.param = 0;
            } else if (cell.effect == EFFECT_SET_PANNING) {
                cell.param = static_cast<uint8_t>(cell.param * 2 > 255 ? 255 : cell.param * 2);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The song

bool mod_format_found(SongStream* stream) {
    int64_t size = stream_size(stream);
    uint8_t head[LONG_TAG_AT + 4];
    read_bytes(stream, head, static_cast<int32_t>(sizeof head));
    stream_seek(stream, 0, SEEK_FROM_START);
    bool flt8;
    int32_t named = 0;
    if (size >= LONG_TAG_AT + 4 && tag_channels(head + LONG_TAG_AT, &flt8, &named) != 0) return true;
    return looks_like_soundtracker(head, size);
}

bool read_mod(Song* song, SongStream* stream) {
    int64_t size = stream_size(stream);
    uint8_t head[LONG_TAG_AT + 4];
    read_bytes(stream, head, static_cast<int32_t>(sizeof head));

    ModLayout layout = {};
    int32_t named = 0;
    int32_t channels = size >= LONG_TAG_AT + 4 ? tag_channels(head + LONG_TAG_AT, &layout.flt8, &named) : 0;
    if (channels < 0) return load_failed("MOD song with %d channels (1 to %d allowed)", named, MAX_CHANNELS);
    if (channels > 0) {
        layout.samples = LONG_SAMPLES;
        layout.channels = channels;
        layout.patterns_at = LONG_TAG_AT + 4;
    } else if (looks_like_soundtracker(head, size)) {
        layout.samples = SHORT_SAMPLES;
        layout.channels = 4;
        layout.patterns_at = SHORT_PATTERNS_AT;
    } else {
        return load_failed("neither an Extended Module nor a MOD song");
    }

    const uint8_t* order_bytes = head + TITLE_BYTES + layout.samples * SAMPLE_HEADER_BYTES;
    int32_t song_length = order_bytes[0];
    // A song length of 0 plays the order table up to its last pattern
    // other than 0; one past the table's 128 entries plays them all.
    if (song_length == 0) {
        song_length = 1;
        for (int32_t i = 0; i < ORDER_SLOTS; i++) {
            if (order_bytes[2 + i]) song_length = i + 1;
        }
    }
    if (song_length > ORDER_SLOTS) song_length = ORDER_SLOTS;
    uint8_t restart = order_bytes[1];

    song->format = SONG_FORMAT_MOD;
    song->tick_callback = song_tick;
    song->initial_global_volume = 64;
    // A MOD plays by its own trackers' rules, the ProTracker profile's:
    // complete mode, Amiga periods.
    song->profile = &PROTRACKER_PROFILE;
    song->play_mode = PLAY_COMPLETE;
    song->flags = 0;
    song->default_speed = 6;
    song->default_bpm = 125;
    song->channel_count = static_cast<int16_t>(layout.channels);
    song->song_length = static_cast<int16_t>(song_length);
    // NoiseTracker's restart position; ProTracker writes 127 there.
    song->restart_position = static_cast<int16_t>(restart < song_length ? restart : 0);

    // The patterns stored are as many as the highest number in the whole
    // order table names (FLT8's numbers count four-channel halves).
    int32_t highest = -1;
    for (int32_t i = 0; i < ORDER_SLOTS; i++) {
        int32_t number = order_bytes[2 + i];
        if (layout.flt8) number /= 2;
        song->order_table[i] = static_cast<uint8_t>(number);
        // Numbers past 127 are no stored patterns (such an order inside the
        // song plays an empty one).
        if (number <= HIGHEST_PATTERN && number > highest) highest = number;
    }
    int32_t file_patterns = highest + 1;
    song->used_pattern_count = 0;
    for (int32_t i = 0; i < song_length; i++) {
        if (song->order_table[i] + 1 > song->used_pattern_count) song->used_pattern_count = song->order_table[i] + 1;
    }
    song->pattern_slots = file_patterns > song->used_pattern_count ? file_patterns : song->used_pattern_count;
    // A file cut short inside its patterns leaves the rest of them empty.
    int64_t pattern_bytes = static_cast<int64_t>(ROWS) * layout.channels * CELL_BYTES;
    song->patterns = static_cast<Pattern*>(calloc(static_cast<size_t>(song->pattern_slots), sizeof(Pattern)));
    if (!song->patterns) return load_failed("out of memory");
    stream_seek(stream, layout.patterns_at, SEEK_FROM_START);
    if (!read_patterns(song, stream, layout, file_patterns)) return false;
    settle_panning_commands(song);

    // One instrument of one sample for each sample slot.
    song->instrument_count = static_cast<int16_t>(layout.samples);
    song->instruments = static_cast<Instrument*>(calloc(static_cast<size_t>(layout.samples), sizeof(Instrument)));
    if (!song->instruments) return load_failed("out of memory");
    for (int32_t i = 0; i < layout.samples; i++) {
        for (Sample*& slot : song->instruments[i].samples) slot = &silent_sample;
    }
    int64_t data_at = layout.patterns_at + file_patterns * pattern_bytes;
    stream_seek(stream, static_cast<int32_t>(data_at < size ? data_at : size), SEEK_FROM_START);
    for (int32_t i = 0; i < layout.samples; i++) {
        Instrument* instrument = &song->instruments[i];
        Sample* sample = static_cast<Sample*>(calloc(1, sizeof(Sample)));
        if (!sample) return load_failed("out of memory");
        instrument->samples[0] = sample;
        instrument->sample_count = 1;
        const uint8_t* header = head + TITLE_BYTES + i * SAMPLE_HEADER_BYTES;
        bool fifteen_samples = layout.samples == SHORT_SAMPLES;
        read_sample_header(sample, header, fifteen_samples);
        // (The Soundtrackers' 15-sample files wrote either.)
        if (!fifteen_samples && get_be16(header + 22) && !get_be16(header + 28)) song->flags |= MOD_SAVED_ELSEWHERE;
        if (!read_sample_data(song, stream, sample, size, i)) return false;
    }
    return true;
}
