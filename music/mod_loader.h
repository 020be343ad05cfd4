// mod_loader.h - the MOD loader: a song of the Amiga trackers found from its
// bytes and read into the song model; the format's own period table.
#pragma once

#include "music/stream.h"

// Whether the stream's bytes are a MOD song (a 31-sample tag, or a 15-sample
// Soundtracker header), and the song read from them; false with the reason
// kept (load_failed).
bool mod_format_found(SongStream* stream);
// A MOD's song flags: in a 31-sample file, a sample of frames whose loop is
// 0 words long marks a file another tracker saved (ProTracker writes 1 word
// for no loop), one whose Fxx tempos openmpt123 starts on the tick they are
// set on.
enum { MOD_SAVED_ELSEWHERE = 0x8000 };
bool read_mod(Song* song, SongStream* stream);
// The cell note (1..96) nearest to an Amiga period; 0 for none.
int32_t mod_note_of_period(int32_t period);
// Every sample of a MOD back as loaded (the invert loop changes them).
void mod_restore_samples(Song* song);
// ProTracker's periods for finetune 0, C-1 (856) to B-3 (113).
extern const int32_t PROTRACKER_PERIODS[36];

// loader.cpp: keeps the reason a load fails (a printf format with up to two
// numbers); returns false.
bool load_failed(const char* format, int32_t a = 0, int32_t b = 0);
