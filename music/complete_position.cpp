// complete_position.cpp - where a song playing in complete mode goes: the
// jump (B), the break (D), the pattern loop (E6x) and the pattern delay
// (EEx) that the row's effects ask for, the next row after them, and the
// rows played since the song last looped.
//
// It holds complete_song; the effects only call the requests below, and the
// tick (complete.cpp) moves the song on. It reads the song's orders and
// patterns and the channels' loop rows, and calls nothing of the player.
#include <cstring>

#include "music/complete.h"

CompleteSong complete_song;

void position_reset() {
    memset(&complete_song, 0, sizeof(complete_song));
    complete_song.jump_order = -1;
}

// The tracker keeps one next row for B, D and E6x alike: the last of them
// on the row (in channel order) names it. A jump after a break thus starts
// the new order from row 0, and a loop's start after a break is where the
// next pattern starts.
void position_jump(int32_t order) {
    complete_song.jump_order = order;
    complete_song.next_row = 0;
    complete_song.leave_pattern = true;
}

void pattern_break(int32_t row) {
    complete_song.next_row = row;
    complete_song.leave_pattern = true;
}

// E60 marks the loop's start; E6x with x > 0 jumps back to it x times. A
// jump or break on the same row leaves the pattern all the same (the loop
// only names the row); the counter stays where it got to and counts on when
// the song comes round to the row again.
void pattern_loop(const Song* song, CompleteChannel* cc, int32_t count) {
    if (count == 0) {
        cc->loop_row = song->row;
        return;
    }
    if (cc->loop_count == 0) cc->loop_count = count;
    else if (--cc->loop_count == 0) return;
    complete_song.next_row = cc->loop_row;
    complete_song.loop_back = true;
}

void pattern_delay(int32_t rows) {
    // The last EE of a row (in channel order) counts; the row then plays
    // 1 + rows times.
    complete_song.delay_rows = rows;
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

// Where the song goes after the row: a jump or break, a pattern loop's
// jump back, or the next row.
void next_position(Song* song) {
    CompleteSong& cs = complete_song;
    int32_t order = song->order;
    int32_t row = song->row + 1;
    if (cs.leave_pattern) {
        order = cs.jump_order >= 0 ? cs.jump_order : order + 1;
        row = cs.next_row;
        if (order >= song->song_length) order = song->restart_position;
        // A break beyond the new pattern's end goes to its first row.
        if (row >= pattern_rows(song, order)) row = 0;
    } else if (cs.loop_back) {
        // A loop's pass plays its rows again: they do not count as the song
        // looping.
        for (int32_t r = cs.next_row; r <= song->row; r++) {
            int32_t bit = order * MAX_ROWS + r;
            cs.visited[bit >> 5] &= ~(1u << (bit & 31));
        }
        // A loop's start is kept from pattern to pattern, as the tracker
        // keeps it: a later pattern's E6x without its own E60 goes back (or
        // on) to that row number, if the pattern has it.
        row = cs.next_row;
        // On a delayed row the tracker takes the loop's jump on the first
        // pass and counts each repeat as a row played from there: the loop
        // goes back to the row after its start.
        if (cs.delay_rows > 0) row++;
        if (row >= pattern_rows(song, order)) row = 0;
    } else if (row >= pattern_rows(song, order)) {
        order = order + 1;
        if (order >= song->song_length) order = song->restart_position;
        row = 0;
    }
    song->next_order = order;
    song->next_row = row;
    cs.jump_order = -1;
    cs.next_row = 0;
    cs.leave_pattern = false;
    cs.loop_back = false;
    cs.delay_set = false;
}
