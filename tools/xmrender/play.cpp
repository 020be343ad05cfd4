// play.cpp - xmrender --play: the song through the system's sound device on
// the intro's own output path (the ring, the block fill), with the mixing
// step run from this loop, which also reads the keys and keeps the status
// line.
//
// The device plays the ring, which the player keeps half a second ahead;
// what the status line shows is what is heard, not what was last mixed: the
// state after each mixing goes into a short queue with the frame it belongs
// to, and the line shows the latest whose frame has been played.
//
// Pausing stops the device and remembers the frame; resuming, and going one
// position back or forward, start the playback again at a block of the song
// (song_play_from_block: the blocks before it run through the sequencer and
// the voices unmixed, so every effect's state is what playing from the start
// gives there, and the sound is bit for bit the same). The positions are the
// frames at which the song enters each order, found once by running the
// sequencer alone up to the end.
#include "tools/xmrender/play.h"

#include <cstdio>
#include <deque>
#include <vector>

#include "platform/platform.h"
#include "tools/xmrender/terminal.h"

namespace {

const int32_t WAIT_MS = 10;
const uint32_t STATUS_EVERY_MS = 200;
const int INTERRUPTED_STATUS = 130;

// The player's state after a mixing, at the frame where it was.
struct Moment {
    int64_t frame;
    int32_t order, row, speed, bpm, voices;
};

struct OrderStart {
    int64_t frame;
    int32_t order;
};

void gather_order(int64_t frame, int32_t order, void* user) {
    static_cast<std::vector<OrderStart>*>(user)->push_back({frame, order});
}

// m:ss
void format_time(char* text, size_t size, int64_t frames, int32_t rate) {
    int64_t seconds = frames / rate;
    snprintf(text, size, "%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
}

struct Player {
    Song* song;
    int32_t rate;
    int32_t block;    // frames in a block
    int64_t start;    // the song's frame where the playback began
    int64_t paused_at; // the frame to go on from; -1 while playing
    std::deque<Moment> moments;
};

bool start_at(Player* player, int64_t frame) {
    int64_t block = frame / player->block;
    player->moments.clear();
    if (!song_play_from_block(player->song, block)) return false;
    player->start = block * player->block;
    player->paused_at = -1;
    return true;
}

// The frame the device is playing now.
int64_t heard_frame(const Player& player) {
    if (player.paused_at >= 0) return player.paused_at;
    return player.start + platform_wave_position() / 4;
}

void pause(Player* player) {
    player->paused_at = heard_frame(*player);
    song_stop(player->song);
    platform_wave_reset();
}

void note_moment(Player* player) {
    const Song* song = player->song;
    Moment moment = {static_cast<int64_t>(music_frames_mixed()), song->order, song->row, song->speed, song->bpm,
                     music_voices_sounding()};
    player->moments.push_back(moment);
}

void show_status(Player* player, int64_t heard, int64_t length) {
    while (player->moments.size() > 1 && player->moments[1].frame <= heard) player->moments.pop_front();
    if (player->moments.empty()) return;
    const Moment& now = player->moments.front();
    const Song* song = player->song;
    int32_t pattern = now.order >= 0 && now.order < MAX_ORDERS ? song->order_table[now.order] : 0;
    int32_t rows = pattern < song->pattern_slots && song->patterns ? song->patterns[pattern].rows : 0;
    char time[32], total[32], line[200];
    format_time(time, sizeof time, heard, player->rate);
    format_time(total, sizeof total, length, player->rate);
    snprintf(line, sizeof line, "order %d/%d  pattern %d  row %d/%d  %s / %s  speed %d  tempo %d  voices %d%s",
             now.order, song->song_length, pattern, now.row, rows, time, total, now.speed, now.bpm, now.voices,
             player->paused_at >= 0 ? "  paused" : "");
    terminal_status(line);
}

// Where one position back or forward from frame lies: the start of the
// order before or after the one playing (the first order's start for back at
// the first); -1 when there is none forward.
int64_t position_frame(const std::vector<OrderStart>& starts, int64_t frame, int step) {
    int64_t index = 0;
    for (size_t i = 0; i < starts.size(); i++)
        if (starts[i].frame <= frame) index = static_cast<int64_t>(i);
    index += step;
    if (index < 0) index = 0;
    if (index >= static_cast<int64_t>(starts.size())) return -1;
    return starts[static_cast<size_t>(index)].frame;
}

} // namespace

int play_song(Song* song, int32_t rate, int32_t loops, int64_t limit) {
    std::vector<OrderStart> starts;
    int64_t length = song_walk_orders(song, loops, limit, gather_order, &starts);
    Player player = {song, rate, music_block_length(), 0, -1, {}};
    bool status = terminal_shows_status();
    terminal_start();
    int result = 0;
    if (length < 0 || !start_at(&player, 0)) {
        fprintf(stderr, "xmrender: playback cannot start\n");
        result = 1;
    }
    uint32_t shown_at = platform_clock_ms() - STATUS_EVERY_MS;
    while (result == 0) {
        if (player.paused_at < 0 && mix_pending_blocks() > 0) note_moment(&player);
        int64_t heard = heard_frame(player);
        if (heard >= length) break;
        if (status && platform_clock_ms() - shown_at >= STATUS_EVERY_MS) {
            show_status(&player, heard, length);
            shown_at = platform_clock_ms();
        }
        int key = terminal_wait(WAIT_MS);
        int64_t target = -1;
        if (key == TERMINAL_QUIT) break;
        if (key == TERMINAL_INTERRUPT) {
            result = INTERRUPTED_STATUS;
        } else if (key == TERMINAL_PAUSE) {
            if (player.paused_at >= 0) target = player.paused_at;
            else pause(&player);
            shown_at -= STATUS_EVERY_MS;
        } else if (key == TERMINAL_BACK || key == TERMINAL_FORWARD) {
            target = position_frame(starts, heard, key == TERMINAL_BACK ? -1 : 1);
            if (target >= 0 && player.paused_at >= 0) {
                player.paused_at = target;
                target = -1;
            }
            shown_at -= STATUS_EVERY_MS;
        }
        if (target >= 0 && !start_at(&player, target)) {
            fprintf(stderr, "xmrender: playback cannot go on\n");
            result = 1;
        }
    }
    song_stop(song);
    if (status) terminal_status_end();
    terminal_stop();
    return result;
}
