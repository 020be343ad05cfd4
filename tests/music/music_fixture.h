// music_fixture.h - shared set-up for the music tests: songs built by the XM
// writer are embedded as a resource and loaded through the resource stream.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "music/stream.h"
#include "music/output.h"
#include "music/render.h"
#include "music/profile.h"
#include "music/profile_complete.h"
#include "music/profile_default.h"
#include "music/profile_protracker.h"
#include "music/mod_loader.h"
#include "music/xm_commands.h"
#include "music/sequencer.h"
#include "music/complete.h"
#include "music/cell.h"
#include "music/envelope.h"
#include "music/channel.h"
#include "music/voice.h"
#include "music/mixer.h"
#include "music/pcm.h"
#include "platform/headless/headless.h"
#include "tools/common/xm_writer.h"

// Frees the song at the end of a test.
struct Loaded {
    Song* song;
    explicit Loaded(Song* s) : song(s) {}
    ~Loaded() { song_free(song); }
    Song* operator->() const { return song; }
};

inline Song* load_bytes(const std::vector<uint8_t>& bytes, SampleReadCallback callback = nullptr) {
    use_resource_stream();
    headless_override_resource("TEST_SONG", bytes.data(), bytes.size());
    return song_load("TEST_SONG", callback);
}

inline Song* load_xm(const XmSong& song, SampleReadCallback callback = nullptr) {
    return load_bytes(xm_bytes(song), callback);
}

// A song with one empty 64-row pattern and no instruments.
inline XmSong empty_song(uint16_t channels = 4) {
    XmSong song;
    song.channels = channels;
    song.patterns.resize(1);
    return song;
}

// Cell (row, channel) of pattern p, growing the cell table as needed.
inline XmCell& cell_at(XmSong& song, int32_t p, int32_t row, int32_t channel) {
    XmPattern& pattern = song.patterns[p];
    size_t index = static_cast<size_t>(row) * song.channels + channel;
    // The table grows to the whole pattern at once (cells past it too).
    if (pattern.cells.size() <= index) pattern.cells.resize(std::max(index + 1, size_t(pattern.rows) * song.channels));
    return pattern.cells[index];
}
