// complete_position.cpp - where a song playing in complete mode goes: the
// jump (B), the break (D), the pattern loop (E6x) and the pattern delay
// (EEx) that the row's effects ask for, the next row after them, and the
// rows played since the song last looped.
//
// It holds complete_song; the effects only call the requests below, and the
// tick (complete.cpp) moves the song on. It reads the song's orders and
// patterns and the channels' loop rows, and calls nothing of the player.
#include <cstring>

#include "music/internal.h"

CompleteSong complete_song;

void position_reset() {
    memset(&complete_song, 0, sizeof(complete_song));
    complete_song.jump_order = -1;
    complete_song.break_row = -1;
    complete_song.loop_jump_row = -1;
}

void position_jump(int32_t order) {
    complete_song.jump_order = order;
    // A jump after a break on the same row (in a later channel) takes the
    // new order from row 0: the tracker sets the break row back to 0.
    complete_song.break_row = 0;
}

void pattern_break(int32_t row) { complete_song.break_row = row; }

// E60 marks the loop's start; E6x with x > 0 jumps back to it x times.
void pattern_loop(const Song* song, CompleteChannel* cc, int32_t count) {
    if (count == 0) {
        cc->loop_row = song->row;
    } else if (cc->loop_count == 0) {
        cc->loop_count = count;
        complete_song.loop_jump_row = cc->loop_row;
    } else if (--cc->loop_count > 0) {
        complete_song.loop_jump_row = cc->loop_row;
    }
}

void pattern_delay(int32_t rows) {
    // The first EE of a row counts; the row then plays 1 + rows times.
    if (!complete_song.delay_set) {
        complete_song.delay_set = true;
        complete_song.delay_rows = rows;
    }
}

bool repeat_delayed_row() {
    if (complete_song.delay_rows <= 0) return false;
    complete_song.delay_rows--;
    return true;
}

static bool visited(int32_t order, int32_t row) {
    int32_t bit = order * MAX_ROWS + row;
    return (complete_song.visited[bit >> 5] >> (bit & 31)) & 1;
}

static void mark_visited(int32_t order, int32_t row) {
    int32_t bit = order * MAX_ROWS + row;
    complete_song.visited[bit >> 5] |= 1u << (bit & 31);
}

static int32_t pattern_rows(const Song* song, int32_t order) {
    return song->patterns[song->order_table[order]].rows;
}

void enter_row(Song* song) {
    if (song->next_order >= 0) {
        song->order = song->next_order;
        song->row = song->next_row;
        // Back at a row already played since the last loop: the song loops.
        if (visited(song->order, song->row)) {
            song->restart_count++;
            memset(complete_song.visited, 0, sizeof(complete_song.visited));
        }
    }
    mark_visited(song->order, song->row);
}

// Where the song goes after the row: a pattern loop's jump back, a jump, a
// break, or the next row.
void next_position(Song* song) {
    CompleteSong& cs = complete_song;
    int32_t order = song->order;
    int32_t row = song->row + 1;
    if (cs.loop_jump_row >= 0) {
        // A loop's pass plays its rows again: they do not count as the song
        // looping. A loop jump overrides a jump or break on the same row.
        row = cs.loop_jump_row;
        for (int32_t r = row; r <= song->row; r++) {
            int32_t bit = order * MAX_ROWS + r;
            cs.visited[bit >> 5] &= ~(1u << (bit & 31));
        }
    } else if (cs.jump_order >= 0 || cs.break_row >= 0) {
        order = cs.jump_order >= 0 ? cs.jump_order : order + 1;
        row = cs.break_row >= 0 ? cs.break_row : 0;
        if (order >= song->song_length) order = song->restart_position;
        // A break beyond the new pattern's end goes to its first row.
        if (row >= pattern_rows(song, order)) row = 0;
    } else if (row >= pattern_rows(song, order)) {
        order = order + 1;
        if (order >= song->song_length) order = song->restart_position;
        row = 0;
    }
    // A new pattern starts its loops afresh (so a loop start never names a
    // row of a longer pattern played before).
    if (order != song->order) {
        for (int32_t c = 0; c < song->channel_count; c++) complete_channels[c].loop_row = 0;
    }
    song->next_order = order;
    song->next_row = row;
    cs.jump_order = -1;
    cs.break_row = -1;
    cs.loop_jump_row = -1;
    cs.delay_set = false;
}
