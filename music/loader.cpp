// loader.cpp - the module loader: fills the song model from an Extended
// Module read through the stream operations (a MOD song goes to
// mod_loader.cpp), and frees it again.
//
// Only what playback needs is read: the header, the order table, the
// patterns (unpacked into five-byte cells), the instruments with their note
// map, envelopes and fadeout, and the samples, converted to 16-bit frames
// with a zero frame before them and a guard frame at the loop end. Samples
// are stored as 8- or 16-bit deltas, or (ModPlug Tracker's) 8-bit frames
// compressed to four bits each.
//
// A damaged file never reads or writes out of bounds and never allocates
// more than its limits allow: files beyond the limits in music.h are refused
// with a one-line reason (or, for instruments and samples, read as far as
// they go), reads past the end of the stream deliver zeros, and
// a sample longer than the bytes the file still holds is cut to what it holds.
// Pattern and instrument headers are read by their own length fields, and a
// pattern's cells come from its declared packed bytes only, as trackers do.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "music/stream.h"
#include "music/mod_loader.h"
#include "music/output.h"
#include "music/profile.h"
#include "music/profile_default.h"
#include "music/profile_trackers.h"
#include "music/tracker.h"
#include "music/render.h"

static const char SIGNATURE[] = "Extended Module: ";
static const int32_t SIGNATURE_LENGTH = 17;
static const int32_t HEADER_AT = 60;
static const int32_t HEADER_BYTES = 276;   // header size field through the order table
static const int32_t PATTERN_HEADER_BYTES = 9;
static const uint32_t INSTRUMENT_REST_AT = 29;    // the note map and what follows start here
static const uint32_t INSTRUMENT_FIELD_BYTES = 241; // instrument offsets 0 to 240
static const int32_t SAMPLE_HEADER_BYTES = 40;
// A sample header's reserved byte (offset 17) with this value: the 8-bit
// sample is stored as ADPCM_TABLE_BYTES signed deltas and then two frames a
// byte, low nibble first, each nibble choosing the delta added to the frame
// before it.
static const uint8_t ADPCM_SAMPLE = 0xAD;
static const int32_t ADPCM_TABLE_BYTES = 16;
// The instrument number a cell stores for none beside 0.
static const uint8_t NO_INSTRUMENT = 255;
static const int32_t MISSING_PATTERN_ROWS = 64;
static const uint16_t ENVELOPE_MAX_VALUE = 64;

static Instrument make_silent_instrument() {
    Instrument instrument = {};
    for (Sample*& slot : instrument.samples) slot = &silent_sample;
    return instrument;
}

Sample silent_sample = {};
Instrument silent_instrument = make_silent_instrument();

static char load_error_text[160] = "";

static bool fail(const char* format, int32_t a = 0, int32_t b = 0) {
    snprintf(load_error_text, sizeof load_error_text, format, a, b);
    return false;
}

bool load_failed(const char* format, int32_t a, int32_t b) { return fail(format, a, b); }

const char* song_load_error() { return load_error_text; }

// ---------------------------------------------------------------------------
// Reading helpers: every read is zero-filled first, so bytes past the end of
// the stream read as zeros.

// The stream's size while the patterns are read (-1 otherwise), and the
// bytes of pattern and sample data the song's own fields ask for beyond it: a
// file cut short. Instrument and sample headers are not counted: writers
// leave out or cut short the empty instruments at the end of the count.
static int64_t stream_end = -1;
static int64_t bytes_past_end = 0;

static void read_bytes(SongStream* stream, void* destination, int32_t count) {
    memset(destination, 0, static_cast<size_t>(count));
    if (stream_end >= 0) {
        int64_t over = stream_tell(stream) + static_cast<int64_t>(count) - stream_end;
        if (over > 0) bytes_past_end += over < count ? over : count;
    }
    stream_read(destination, count, stream);
}

static uint16_t get_u16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

static uint32_t get_u32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

static uint32_t read_u32(SongStream* stream) {
    uint8_t bytes[4];
    read_bytes(stream, bytes, 4);
    return get_u32(bytes);
}

// The stream's size in bytes (the position is back at the start afterwards).
static int64_t stream_size(SongStream* stream) {
    stream_seek(stream, 0, SEEK_FROM_END);
    int64_t size = stream_tell(stream);
    stream_seek(stream, 0, SEEK_FROM_START);
    return size < 0 ? 0 : size;
}

// Seeks to an absolute position, stopping at the end of the stream.
static void seek_within(SongStream* stream, int64_t position, int64_t size) {
    if (position > size) position = size;
    stream_seek(stream, static_cast<int32_t>(position), SEEK_FROM_START);
}

// ---------------------------------------------------------------------------
// Patterns

// Reads one cell from a pattern's packed data; bytes past its end read as
// zeros. False once the data is used up before the cell starts.
static bool read_cell(const uint8_t* data, int32_t size, int32_t* at, PatternCell* cell) {
    if (*at >= size) return false;
    auto next = [&]() -> uint8_t { return *at < size ? data[(*at)++] : 0; };
    uint8_t first = next();
    if (first & 0x80) {
        if (first & 0x01) cell->note = next();
        if (first & 0x02) cell->instrument = next();
        if (first & 0x04) cell->volume = next();
        if (first & 0x08) cell->effect = next();
        if (first & 0x10) cell->param = next();
    } else {
        if (first) cell->note = first;
        cell->instrument = next();
        cell->volume = next();
        cell->effect = next();
        cell->param = next();
    }
    if (cell->note == 97) cell->note = NOTE_KEY_OFF;
    if (cell->instrument == NO_INSTRUMENT) cell->instrument = 0;
    return true;
}

static bool allocate_cells(Song* song, Pattern* pattern, int32_t rows) {
    pattern->rows = rows;
    pattern->cells = static_cast<PatternCell*>(
        calloc(static_cast<size_t>(rows) * song->channel_count, sizeof(PatternCell)));
    return pattern->cells != nullptr || fail("out of memory");
}

static bool read_patterns(Song* song, SongStream* stream, int32_t file_patterns, int64_t size) {
    song->used_pattern_count = 0;
    for (int32_t i = 0; i < song->song_length; i++) {
        if (song->order_table[i] + 1 > song->used_pattern_count) song->used_pattern_count = song->order_table[i] + 1;
    }
    song->pattern_slots = file_patterns > song->used_pattern_count ? file_patterns : song->used_pattern_count;
    song->patterns = static_cast<Pattern*>(calloc(static_cast<size_t>(song->pattern_slots), sizeof(Pattern)));
    if (!song->patterns) return fail("out of memory");

    // The packed data of one pattern, at most 65535 bytes.
    uint8_t* data = static_cast<uint8_t*>(malloc(65536));
    if (!data) return fail("out of memory");
    int32_t read = 0;
    bool ok = true;
    for (; read < file_patterns; read++) {
        // A file cut short before this pattern's header: it and the rest are missing.
        int64_t start = stream_tell(stream);
        if (start + static_cast<int64_t>(PATTERN_HEADER_BYTES) > size) {
            bytes_past_end += static_cast<int64_t>(file_patterns - read) * PATTERN_HEADER_BYTES;
            break;
        }
        uint8_t header[PATTERN_HEADER_BYTES];
        read_bytes(stream, header, PATTERN_HEADER_BYTES);
        // The header's own length says where the packed data starts; trackers
        // have written longer headers. A length below the nine bytes the
        // fields need is taken as nine.
        uint32_t header_length = get_u32(header);
        if (header_length > PATTERN_HEADER_BYTES) seek_within(stream, start + header_length, size);
        int32_t rows = get_u16(header + 5);
        int32_t packed_size = get_u16(header + 7);
        // No rows at all is taken as the tracker's default of 64.
        if (rows == 0) rows = MISSING_PATTERN_ROWS;
        if (rows > MAX_ROWS) {
            ok = fail("pattern %d has %d rows (1 to 256 allowed)", read, rows);
            break;
        }
        Pattern* pattern = &song->patterns[read];
        if (!allocate_cells(song, pattern, rows)) {
            ok = false;
            break;
        }
        if (packed_size == 0) continue;
        // The cells come from the declared packed bytes only: data that ends
        // early leaves the rest of the pattern empty, and bytes the cells do
        // not use are skipped.
        read_bytes(stream, data, packed_size);
        int32_t at = 0;
        int32_t cell_count = rows * song->channel_count;
        for (int32_t c = 0; c < cell_count; c++) {
            if (!read_cell(data, packed_size, &at, &pattern->cells[c])) break;
        }
    }
    free(data);
    if (!ok) return false;
    for (int32_t i = read; i < song->pattern_slots; i++) {
        if (!allocate_cells(song, &song->patterns[i], MISSING_PATTERN_ROWS)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Instruments

// Keeps an envelope's walk inside its points: at most 12 points, values in
// 0..64, a sustain or loop point beyond the count clears its flag, and fewer
// than 2 points switch the envelope off.
static void check_envelope(EnvelopePoint* points, uint8_t* count, uint8_t sustain, uint8_t loop_start,
                           uint8_t loop_end, uint8_t* flags) {
    if (*count > MAX_ENVELOPE_POINTS) *count = MAX_ENVELOPE_POINTS;
    for (int32_t i = 0; i < MAX_ENVELOPE_POINTS; i++) {
        if (points[i].y > ENVELOPE_MAX_VALUE) points[i].y = ENVELOPE_MAX_VALUE;
    }
    if (sustain >= *count) *flags &= ~ENVELOPE_SUSTAIN;
    if (loop_start >= *count || loop_end >= *count) *flags &= ~ENVELOPE_LOOP;
    if (*count < 2) *flags = 0;
}

static void read_envelope(const uint8_t* bytes, EnvelopePoint* points) {
    for (int32_t i = 0; i < MAX_ENVELOPE_POINTS; i++) {
        points[i].x = get_u16(bytes + i * 4);
        points[i].y = get_u16(bytes + i * 4 + 2);
    }
}

// Instrument offsets 29 to 240: sample header size (unused), note map,
// envelopes, their counts, points and flags, vibrato and fadeout.
static void read_instrument_rest(Instrument* instrument, const uint8_t* bytes) {
    memcpy(instrument->keymap, bytes + 4, 96);
    read_envelope(bytes + 100, instrument->volume_envelope);
    read_envelope(bytes + 148, instrument->panning_envelope);
    instrument->volume_point_count = bytes[196];
    instrument->panning_point_count = bytes[197];
    instrument->volume_sustain = bytes[198];
    instrument->volume_loop_start = bytes[199];
    instrument->volume_loop_end = bytes[200];
    instrument->panning_sustain = bytes[201];
    instrument->panning_loop_start = bytes[202];
    instrument->panning_loop_end = bytes[203];
    instrument->volume_envelope_flags = bytes[204];
    instrument->panning_envelope_flags = bytes[205];
    instrument->vibrato_type = bytes[206];
    instrument->vibrato_sweep = bytes[207];
    instrument->vibrato_depth = bytes[208];
    instrument->vibrato_rate = bytes[209];
    instrument->fadeout = static_cast<uint16_t>(get_u16(bytes + 210) * 2);
    check_envelope(instrument->volume_envelope, &instrument->volume_point_count, instrument->volume_sustain,
                   instrument->volume_loop_start, instrument->volume_loop_end, &instrument->volume_envelope_flags);
    check_envelope(instrument->panning_envelope, &instrument->panning_point_count, instrument->panning_sustain,
                   instrument->panning_loop_start, instrument->panning_loop_end,
                   &instrument->panning_envelope_flags);
}

static void read_sample_header(Sample* sample, const uint8_t* bytes) {
    sample->length = get_u32(bytes);
    sample->loop_start = get_u32(bytes + 4);
    sample->loop_length = get_u32(bytes + 8);
    sample->volume = bytes[12];
    sample->finetune = static_cast<int8_t>(bytes[13]);
    sample->bits = 8;
    sample->loop_mode = LOOP_NONE;
    uint8_t type = bytes[14];
    if (type & 1) sample->loop_mode = LOOP_FORWARD;
    if (type & 2) sample->loop_mode = LOOP_PINGPONG;
    if (type & 0x10) sample->bits = 16;
    if (sample->loop_mode == LOOP_NONE) {
        sample->loop_start = 0;
        sample->loop_length = sample->length;
    }
    if (sample->bits == 16) {
        sample->length >>= 1;
        sample->loop_start >>= 1;
        sample->loop_length >>= 1;
    }
    if (sample->loop_length == 0) {
        sample->loop_start = 0;
        sample->loop_length = sample->length;
        sample->loop_mode = LOOP_NONE;
    }
    sample->panning = bytes[15];
    sample->relative_note = static_cast<int8_t>(bytes[16]);
}

// The bytes a sample's data takes in the file: its frames of 8 or 16 bits,
// or, compressed, the table and a nibble a frame (none without frames).
static int64_t stored_bytes(const Sample* sample, bool compressed) {
    if (sample->length == 0) return 0;
    if (compressed) return ADPCM_TABLE_BYTES + (static_cast<int64_t>(sample->length) + 1) / 2;
    return static_cast<int64_t>(sample->length) * (sample->bits / 8);
}

// The frames of a sample that bytes bytes of the file hold.
static int64_t frames_held(const Sample* sample, bool compressed, int64_t bytes) {
    if (bytes <= 0) return 0;
    if (compressed) return bytes <= ADPCM_TABLE_BYTES ? 0 : (bytes - ADPCM_TABLE_BYTES) * 2;
    return bytes / (sample->bits / 8);
}

// Cuts a sample to the frames the stream still holds and keeps its loop
// inside what is left.
static void fit_sample(Sample* sample, bool compressed, int64_t bytes_left) {
    int64_t held = frames_held(sample, compressed, bytes_left);
    if (static_cast<int64_t>(sample->length) > held) sample->length = static_cast<uint32_t>(held);
    uint64_t loop_end = static_cast<uint64_t>(sample->loop_start) + sample->loop_length;
    if (sample->loop_mode == LOOP_NONE || sample->loop_start >= sample->length) {
        sample->loop_mode = LOOP_NONE;
        sample->loop_start = 0;
        sample->loop_length = sample->length;
    } else if (loop_end > sample->length) {
        sample->loop_length = sample->length - sample->loop_start;
    }
}

// The frames of a compressed sample from its stored bytes (table first):
// each nibble's delta added to the frame before, in 8 bits.
static void decode_compressed(const uint8_t* stored, size_t length, int16_t* data) {
    const uint8_t* nibbles = stored + ADPCM_TABLE_BYTES;
    uint8_t value = 0;
    for (size_t k = 0; k < length; k++) {
        uint8_t nibble = k & 1 ? nibbles[k / 2] >> 4 : nibbles[k / 2] & 15;
        value = static_cast<uint8_t>(value + stored[nibble]);
        data[k] = static_cast<int16_t>(static_cast<uint16_t>(value << 8));
    }
}

static bool read_sample_data(Song* song, SongStream* stream, Sample* sample, bool compressed, int64_t size,
                             int32_t instrument_index, int32_t sample_index) {
    int64_t bytes_left = size - stream_tell(stream);
    int64_t wanted = stored_bytes(sample, compressed);
    if (wanted > bytes_left) bytes_past_end += wanted - (bytes_left > 0 ? bytes_left : 0);
    fit_sample(sample, compressed, bytes_left);
    if (sample->length == 0) {
        // A sample cut short takes the rest of the file, even bytes too few
        // for a frame.
        if (wanted > bytes_left) seek_within(stream, size, size);
        return true;
    }
    size_t length = sample->length;
    // The bytes the file holds for these frames, and the frames' own
    // bytes (a compressed sample's frames are 8-bit).
    int32_t byte_count = static_cast<int32_t>(stored_bytes(sample, compressed));
    int32_t frame_bytes = static_cast<int32_t>(length * (sample->bits / 8));

    // One zero frame before the data for the mixer's read just below the
    // start, and SAMPLE_SPARE_FRAMES zeroed frames after it for the guard and
    // the mixer's wide reads.
    int16_t* block = static_cast<int16_t*>(calloc(length + 1 + SAMPLE_SPARE_FRAMES, sizeof(int16_t)));
    if (!block) return fail("out of memory");
    int16_t* data = block + 1;
    // Stored frames in a stream over memory are read where they lie: no
    // copy of them, and no buffer of their size to clear and fault in.
    size_t held = 0;
    const uint8_t* memory = stream_memory(stream, &held);
    int64_t at = stream_tell(stream);
    const uint8_t* raw = nullptr;
    uint8_t* copy = nullptr;
    bool deltas = !song->sample_read_callback;
    if (!song->sample_read_callback && memory && at >= 0 && at + byte_count <= static_cast<int64_t>(held)) {
        raw = memory + at;
        stream_seek(stream, byte_count, SEEK_FROM_HERE);
    } else {
        copy = static_cast<uint8_t*>(calloc(length * 2 + 16 + ADPCM_TABLE_BYTES, 1));
        if (!copy) {
            free(block);
            return fail("out of memory");
        }
        raw = copy;
        if (song->sample_read_callback) {
            // The callback gives the frames themselves, whatever the file stores.
            song->sample_read_callback(copy, frame_bytes, sample->bits, instrument_index, sample_index);
            stream_seek(stream, byte_count, SEEK_FROM_HERE);
        } else {
            stream_read(copy, byte_count, stream);
        }
    }
    if (compressed && !song->sample_read_callback) {
        decode_compressed(raw, length, data);
        deltas = false;
    }
    if (wanted > bytes_left) seek_within(stream, size, size);
    if (!compressed || song->sample_read_callback) {
        // The stored deltas summed in 16 bits as the frames are read.
        uint16_t sum = 0;
        if (sample->bits == 16) {
            for (size_t k = 0; k < length; k++) {
                uint16_t frame = get_u16(raw + 2 * k);
                sum = deltas ? static_cast<uint16_t>(sum + frame) : frame;
                data[k] = static_cast<int16_t>(sum);
            }
        } else {
            for (size_t k = 0; k < length; k++) {
                uint16_t frame = static_cast<uint16_t>(raw[k] << 8);
                sum = deltas ? static_cast<uint16_t>(sum + frame) : frame;
                data[k] = static_cast<int16_t>(sum);
            }
        }
    }
    free(copy);
    sample->bits = 16;
    uint32_t loop_end = sample->loop_start + sample->loop_length;
    if (sample->loop_mode == LOOP_PINGPONG) data[loop_end] = data[loop_end - 1];
    else if (sample->loop_mode == LOOP_FORWARD) data[loop_end] = data[sample->loop_start];
    sample->data = data;
    return true;
}

static bool read_instruments(Song* song, SongStream* stream, int64_t size) {
    if (song->instrument_count <= 0) return true;
    song->instruments = static_cast<Instrument*>(calloc(static_cast<size_t>(song->instrument_count), sizeof(Instrument)));
    if (!song->instruments) return fail("out of memory");
    for (int32_t i = 0; i < song->instrument_count; i++) {
        Instrument* instrument = &song->instruments[i];
        for (Sample*& slot : instrument->samples) slot = &silent_sample;
    }
    for (int32_t i = 0; i < song->instrument_count; i++) {
        Instrument* instrument = &song->instruments[i];
        int64_t start = stream_tell(stream);
        // The header's fields up to the fadeout. Fields beyond the header's
        // own size are not in the file and read as zeros; a size too small to
        // hold even the sample count is not trusted, and the fields are read
        // as they stand.
        uint8_t fields[INSTRUMENT_FIELD_BYTES];
        uint32_t header_size = read_u32(stream);
        int32_t stored = header_size < INSTRUMENT_REST_AT || header_size > INSTRUMENT_FIELD_BYTES
                             ? INSTRUMENT_FIELD_BYTES
                             : static_cast<int32_t>(header_size);
        memset(fields, 0, sizeof fields);
        read_bytes(stream, fields + 4, stored - 4);
        int32_t count = get_u16(fields + 27);
        if (count > 0) read_instrument_rest(instrument, fields + INSTRUMENT_REST_AT);
        // A header size past the end of the file stops there; what follows reads as zeros.
        seek_within(stream, start + header_size, size);
        // The first MAX_SAMPLES samples are kept; of the others (a count no
        // tracker writes, which players read so) only the bytes their data
        // takes, to be stepped over. Headers past the end of the file read as
        // zeros: samples without data.
        int32_t kept = count < MAX_SAMPLES ? count : static_cast<int32_t>(MAX_SAMPLES);
        bool compressed[MAX_SAMPLES] = {};
        int64_t skipped_bytes = 0;
        for (int32_t s = 0; s < count; s++) {
            // Sample headers are 40 bytes whatever the instrument's sample
            // header size field says (writers store 0 there, and players
            // ignore it).
            uint8_t header[SAMPLE_HEADER_BYTES];
            read_bytes(stream, header, SAMPLE_HEADER_BYTES);
            Sample read = {};
            read_sample_header(&read, header);
            bool packed = header[17] == ADPCM_SAMPLE && read.bits == 8;
            if (s >= kept) {
                skipped_bytes += stored_bytes(&read, packed);
                // The headers left past the end of the file are all empty.
                if (stream_tell(stream) >= size) break;
                continue;
            }
            Sample* sample = static_cast<Sample*>(calloc(1, sizeof(Sample)));
            if (!sample) return fail("out of memory");
            *sample = read;
            instrument->samples[s] = sample;
            instrument->sample_count = s + 1;
            compressed[s] = packed;
        }
        for (int32_t s = 0; s < kept; s++) {
            if (!read_sample_data(song, stream, instrument->samples[s], compressed[s], size, i, s)) return false;
        }
        if (skipped_bytes > 0) {
            int64_t at = stream_tell(stream);
            if (at + skipped_bytes > size) bytes_past_end += at + skipped_bytes - size;
            seek_within(stream, at + skipped_bytes, size);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The module

// The tracker that saved the song, from the whole file: the bytes a stream
// in memory holds, or else the file read once through the stream.
static bool recognise_tracker(Song* song, SongStream* stream, int64_t size) {
    size_t held = 0;
    const uint8_t* bytes = stream_memory(stream, &held);
    uint8_t* copy = nullptr;
    if (!bytes) {
        copy = static_cast<uint8_t*>(malloc(static_cast<size_t>(size) + 1));
        if (!copy) return fail("out of memory");
        stream_seek(stream, 0, SEEK_FROM_START);
        read_bytes(stream, copy, static_cast<int32_t>(size));
        bytes = copy;
        held = static_cast<size_t>(size);
    }
    Tracker tracker = tracker_of(bytes, held);
    song->tracker_kind = tracker.kind;
    song->law_tracker_kind = tracker.kind;
    song->tracker_version = tracker.version;
    snprintf(song->tracker_name, sizeof song->tracker_name, "%s", tracker.name.c_str());
    if (tracker.openmpt_chunks_at) {
        // Chunks that store no mix levels leave them to the file as it reads
        // without them.
        uint8_t levels = tracker.mix_levels;
        if (!levels) {
            Tracker alone = tracker_of(bytes, static_cast<size_t>(tracker.openmpt_chunks_at));
            levels = static_cast<uint8_t>(tracker_mix_levels(alone.kind, alone.version, alone.name.c_str()));
        }
        song->openmpt_mix_levels = levels;
        song->openmpt_compatible_play = tracker.compatible_play;
        song->openmpt_preamp = tracker.preamp ? tracker.preamp : static_cast<uint16_t>(OPENMPT_DEFAULT_PREAMP);
        song->openmpt_global_volume = tracker.global_volume;
    }
    free(copy);
    return true;
}

// The mix law a song's OpenMPT chunks make, once its channel count is known.
static bool make_openmpt_mix_law(Song* song) {
    if (!song->openmpt_mix_levels) return true;
    song->openmpt_mix_law = static_cast<MixLaw*>(calloc(1, sizeof(MixLaw)));
    if (!song->openmpt_mix_law) return fail("out of memory");
    openmpt_mix_law(song->openmpt_mix_levels, song->openmpt_preamp, song->channel_count, song->openmpt_mix_law);
    return true;
}

static bool read_module(Song* song, SongStream* stream) {
    char signature[SIGNATURE_LENGTH];
    stream_seek(stream, 0, SEEK_FROM_START);
    read_bytes(stream, signature, SIGNATURE_LENGTH);
    if (memcmp(signature, SIGNATURE, SIGNATURE_LENGTH) != 0) {
        // The format is found from the bytes, whatever the song's name.
        if (mod_format_found(stream)) return read_mod(song, stream);
        return fail("neither an Extended Module nor a MOD song");
    }
    song->tick_callback = song_tick;
    // The default profile's until a playback starts in the mode asked for.
    song->profile = &DEFAULT_PROFILE;
    song->initial_global_volume = 64;
    int64_t size = stream_size(stream);
    if (!recognise_tracker(song, stream, size)) return false;
    bytes_past_end = 0;

    uint8_t header[HEADER_BYTES];
    stream_seek(stream, HEADER_AT, SEEK_FROM_START);
    read_bytes(stream, header, HEADER_BYTES);
    uint32_t header_size = get_u32(header);
    int32_t song_length = get_u16(header + 4);
    int32_t restart_position = get_u16(header + 6);
    int32_t channel_count = get_u16(header + 8);
    int32_t file_patterns = get_u16(header + 10);
    int32_t instrument_count = get_u16(header + 12);
    if (HEADER_AT + static_cast<int64_t>(header_size) > size) return fail("header size beyond the end of the file");
    if (song_length < 1 || song_length > MAX_ORDERS) return fail("song length out of range (%d)", song_length);
    if (channel_count < 1) return fail("no channels");
    if (channel_count > MAX_CHANNELS) return fail("more than %d channels (%d)", MAX_CHANNELS, channel_count);
    if (file_patterns > MAX_PATTERNS) return fail("more than 256 patterns (%d)", file_patterns);
    // No cell can name an instrument past MAX_INSTRUMENTS: the ones after it
    // are not read.
    if (instrument_count > MAX_INSTRUMENTS) instrument_count = MAX_INSTRUMENTS;

    song->song_length = static_cast<int16_t>(song_length);
    song->restart_position = static_cast<int16_t>(restart_position < song_length ? restart_position : 0);
    song->channel_count = static_cast<int16_t>(channel_count);
    song->instrument_count = static_cast<int16_t>(instrument_count);
    song->flags = get_u16(header + 14);
    song->default_speed = static_cast<int16_t>(get_u16(header + 16));
    // The tempo as stored, whatever it is: each mode decides how it starts
    // a song of a tempo no effect can set.
    song->default_bpm = static_cast<int16_t>(get_u16(header + 18));
    memcpy(song->order_table, header + 20, MAX_ORDERS);

    stream_seek(stream, static_cast<int32_t>(HEADER_AT + header_size), SEEK_FROM_START);
    stream_end = size;
    bool read = read_patterns(song, stream, file_patterns, size);
    stream_end = -1;
    read = read && read_instruments(song, stream, size);
    song->bytes_missing = bytes_past_end;
    return read && make_openmpt_mix_law(song);
}

static void free_song_memory(Song* song) {
    if (song->instruments) {
        for (int32_t i = 0; i < song->instrument_count; i++) {
            Instrument* instrument = &song->instruments[i];
            for (int32_t s = 0; s < instrument->sample_count; s++) {
                Sample* sample = instrument->samples[s];
                if (sample->data) free(sample->data - 1);
                free(sample);
            }
        }
        free(song->instruments);
    }
    if (song->patterns) {
        for (int32_t p = 0; p < song->pattern_slots; p++) free(song->patterns[p].cells);
        free(song->patterns);
    }
    free(song->openmpt_mix_law);
    free(song);
}

// Reads the song from an open stream (which it closes); null, with the
// reason kept, when it cannot.
static Song* load_from(SongStream* stream, SampleReadCallback sample_read_callback) {
    load_error_text[0] = 0;
    Song* song = static_cast<Song*>(calloc(1, sizeof(Song)));
    if (!song) {
        stream_close(stream);
        fail("out of memory");
        return nullptr;
    }
    if (!stream) {
        free(song);
        fail("cannot be opened");
        return nullptr;
    }
    song->sample_read_callback = sample_read_callback;
    bool read = read_module(song, stream);
    stream_close(stream);
    if (!read) {
        song_free(song);
        return nullptr;
    }
    load_error_text[0] = 0;
    return song;
}

Song* song_load(const char* name, SampleReadCallback sample_read_callback) {
    return load_from(stream_open(name), sample_read_callback);
}

Song* song_load_from_memory(const uint8_t* data, size_t size) { return load_from(stream_open_memory(data, size), nullptr); }

bool song_free(Song* song) {
    if (!song) return false;
    wait_while_mixing();
    song_stop(song);
    render_forget(song);
    free_song_memory(song);
    return true;
}
