// play.cpp - xmrender --play: the song through the system's sound device on
// the intro's own output path (the ring, the block fill), with the mixing
// step run from this loop, which also reads the keys and keeps the status
// line.
//
// The device plays the ring, which the player keeps about a second ahead;
// what the status line shows is what is heard, not what was last mixed. The
// rows (with their order, speed and tempo) and the frames where they start
// are found once, by running the sequencer alone up to the end; the voices
// sounding are counted after each mixing and go into a short queue with the
// frame they belong to, and the line shows the latest that has been played.
//
// Pausing stops the device and remembers the frame; resuming, and going one
// position back or forward, start the playback again at a block of the song
// (song_play_from_block: the blocks before it run through the sequencer and
// the voices unmixed, so every effect's state is what playing from the start
// gives there, and the sound is bit for bit the same). The positions are the
// rows at which the song enters an order.
#include "tools/xmrender/play.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/platform.h"
#include "tools/xmrender/terminal.h"

// The status line, rewritten in place: the same on every system's terminal.
static size_t status_length = 0;

void terminal_status(const char* text) {
    size_t length = strlen(text);
    // Spaces cover what a longer line before left behind.
    printf("\r%s%*s", text, static_cast<int>(status_length > length ? status_length - length : 0), "");
    if (status_length > length) printf("\r%s", text);
    fflush(stdout);
    status_length = length;
}

void terminal_status_end() {
    if (!status_length) return;
    printf("\n");
    fflush(stdout);
    status_length = 0;
}

namespace {

const int32_t WAIT_MS = 10;
const uint32_t STATUS_EVERY_MS = 200;
const int INTERRUPTED_STATUS = 130;

// Milliseconds on the machine's steady clock (the platform's clock is the
// headless backend's virtual one here).
uint32_t clock_ms() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The voices sounding after a mixing, at the frame where it ended.
struct Moment {
    int64_t frame;
    int32_t voices;
};

// A row as the sequencer plays it, from the frame where it starts.
struct RowStart {
    int64_t frame;
    int32_t order, row, speed, bpm;
    bool new_order; // the first row of an order (or of the song again)
};

void gather_row(int64_t frame, const Song* song, void* user) {
    std::vector<RowStart>* rows = static_cast<std::vector<RowStart>*>(user);
    bool new_order = rows->empty() || rows->back().order != song->order || song->row == 0;
    rows->push_back({frame, song->order, song->row, song->speed, song->bpm, new_order});
}

// The row playing at frame: the last that starts at it or before.
size_t row_at(const std::vector<RowStart>& rows, int64_t frame) {
    size_t low = 0, high = rows.size();
    while (high - low > 1) {
        size_t middle = (low + high) / 2;
        if (rows[middle].frame <= frame) low = middle;
        else high = middle;
    }
    return low;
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
    std::vector<RowStart> rows;
    std::deque<Moment> moments;
    int32_t voices; // the count shown last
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
    player->moments.push_back({static_cast<int64_t>(music_frames_mixed()), music_voices_sounding()});
}

void show_status(Player* player, int64_t heard, int64_t length) {
    if (player->rows.empty()) return;
    while (player->moments.size() > 1 && player->moments[1].frame <= heard) player->moments.pop_front();
    const RowStart& now = player->rows[row_at(player->rows, heard)];
    const Song* song = player->song;
    int32_t pattern = now.order >= 0 && now.order < MAX_ORDERS ? song->order_table[now.order] : 0;
    int32_t rows = pattern < song->pattern_slots && song->patterns ? song->patterns[pattern].rows : 0;
    // Until a mixing of this playback has been counted, the count before.
    if (!player->moments.empty()) player->voices = player->moments.front().voices;
    int32_t voices = player->voices;
    char time[32], total[32], line[200];
    format_time(time, sizeof time, heard, player->rate);
    format_time(total, sizeof total, length, player->rate);
    snprintf(line, sizeof line, "order %d/%d  pattern %d  row %d/%d  %s / %s  speed %d  tempo %d  voices %d%s",
             now.order, song->song_length, pattern, now.row, rows, time, total, now.speed, now.bpm, voices,
             player->paused_at >= 0 ? "  paused" : "");
    terminal_status(line);
}

// Where one position back or forward from frame lies: the start of the
// order before or after the one playing (the song's start for back at the
// first); -1 when there is none forward.
int64_t position_frame(const std::vector<RowStart>& rows, int64_t frame, int step) {
    if (rows.empty()) return -1;
    size_t at = row_at(rows, frame);
    // The start of the order playing, then one order on or back.
    while (at > 0 && !rows[at].new_order) at--;
    if (step < 0) {
        if (at == 0) return 0;
        at--;
        while (at > 0 && !rows[at].new_order) at--;
        return rows[at].frame;
    }
    for (at++; at < rows.size(); at++)
        if (rows[at].new_order) return rows[at].frame;
    return -1;
}

} // namespace

int play_song(Song* song, int32_t rate, int32_t loops, int64_t limit) {
    Player player = {song, rate, music_block_length(), 0, -1, {}, {}, 0};
    bool status = terminal_shows_status();
    int64_t length = song_walk_rows(song, loops, limit, status ? gather_row : nullptr, &player.rows);
    terminal_start();
    int result = 0;
    if (length < 0 || !start_at(&player, 0)) {
        fprintf(stderr, "xmrender: playback cannot start\n");
        result = 1;
    }
    uint32_t shown_at = clock_ms() - STATUS_EVERY_MS;
    while (result == 0) {
        if (player.paused_at < 0 && mix_pending_blocks() > 0) note_moment(&player);
        int64_t heard = heard_frame(player);
        if (heard >= length) break;
        if (status && clock_ms() - shown_at >= STATUS_EVERY_MS) {
            show_status(&player, heard, length);
            shown_at = clock_ms();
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
            target = position_frame(player.rows, heard, key == TERMINAL_BACK ? -1 : 1);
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
