// Tests for the mix laws of the trackers that save songs: the kind of
// tracker read from a song's header, and the level one voice at full volume
// plays at in complete mode for each kind, worked by hand from its law.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "music_fixture.h"
#include "music/profile_trackers.h"

namespace {

// The first 60 bytes of a file: the title and the tracker's name as given,
// each padded to 20 bytes with pad.
std::vector<uint8_t> names(const std::string& title, char title_pad, const std::string& tracker, char tracker_pad) {
    std::vector<uint8_t> bytes(60, 0);
    memcpy(bytes.data(), "Extended Module: ", 17);
    for (size_t i = 0; i < 20; i++) {
        bytes[17 + i] = static_cast<uint8_t>(i < title.size() ? title[i] : title_pad);
        bytes[38 + i] = static_cast<uint8_t>(i < tracker.size() ? tracker[i] : tracker_pad);
    }
    bytes[37] = 0x1A;
    bytes[58] = 0x04;
    bytes[59] = 0x01;
    return bytes;
}

TEST(TrackerKind, FromTheTitleAndTheTrackersName) {
    struct Case {
        const char* title;
        char title_pad;
        const char* tracker;
        char tracker_pad;
        int32_t kind;
    } cases[] = {
        {"a song", ' ', "FastTracker v2.00", ' ', TRACKER_FT2_COMPATIBLE},
        {"", ' ', "FastTracker v2.00", ' ', TRACKER_FT2_COMPATIBLE},
        // ModPlug Tracker saves as FastTracker, its title padded with zeros.
        {"a song", '\0', "FastTracker v2.00", ' ', TRACKER_MODPLUG},
        {"", '\0', "FastTracker v2.00", ' ', TRACKER_MODPLUG},
        {"a song", '\0', "OpenMPT 1.26.12.00", ' ', TRACKER_OPENMPT},
        {"a song", '\0', "OpenMPT 1.23", ' ', TRACKER_OPENMPT},
        {"a song", '\0', "OpenMPT 1.22.07.00", ' ', TRACKER_OLD_OPENMPT},
        {"a song", '\0', "OpenMPT 1.17.02.48", ' ', TRACKER_OLD_OPENMPT},
        {"a song", ' ', "MilkyTracker", ' ', TRACKER_MILKYTRACKER},
        {"a song", ' ', "MilkyTracker 1.00.00", ' ', TRACKER_FT2_COMPATIBLE},
        {"a song", '\0', "MadTracker 2.0", '\0', TRACKER_MADTRACKER},
        {"a song", '\0', "MOD2XM 1.0", '\0', TRACKER_CONVERTER},
        {"a song", '\0', "Converted by MID2XM", '\0', TRACKER_CONVERTER},
        {"a song", '\0', "..converted..", '\0', TRACKER_CONVERTER},
        {"a song", '\0', "Protracker", '\0', TRACKER_OTHER},
        {"a song", '\0', "", '\0', TRACKER_UNKNOWN},
        {"a song", ' ', "", ' ', TRACKER_UNKNOWN},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = names(c.title, c.title_pad, c.tracker, c.tracker_pad);
        EXPECT_EQ(tracker_kind_of(bytes.data(), bytes.size()), c.kind) << c.tracker << " / " << c.title;
    }
    // A header cut short reads as zeros past its end; none at all names no tracker.
    std::vector<uint8_t> bytes = names("a song", ' ', "FastTracker v2.00", ' ');
    EXPECT_EQ(tracker_kind_of(bytes.data(), 45), TRACKER_OTHER);
    EXPECT_EQ(tracker_kind_of(nullptr, 0), TRACKER_UNKNOWN);
}

// One voice at full volume (sample, channel and global volume 64) of a
// looped 16-bit sample holding 16384 throughout, panned at panning, in a song
// of channels channels saved under the title and tracker given (null: blank).
XmSong one_voice(const char* title, const char* tracker, uint16_t channels, uint8_t panning) {
    XmSong xm = empty_song(channels);
    xm.name = title;
    xm.tracker = tracker;
    XmSample sample;
    sample.sixteen_bit = true;
    sample.stored.assign(256, 0);
    sample.stored[0] = 16384;
    sample.type = 1;
    sample.loop_length = 256;
    sample.panning = panning;
    XmInstrument instrument;
    instrument.samples.push_back(sample);
    xm.instruments.push_back(instrument);
    XmCell& cell = cell_at(xm, 0, 0, 0);
    cell.note = 49;
    cell.instrument = 1;
    return xm;
}

// The last frame of the song's first three blocks (the volume ramp long
// over), in the mode given.
std::pair<int32_t, int32_t> steady_frame(const XmSong& xm, int32_t mode) {
    Song* song = load_xm(xm);
    if (!song || !music_render_open(44100)) {
        ADD_FAILURE() << "the song does not load";
        song_free(song);
        return {-1, -1};
    }
    song_set_mode(song, mode);
    EXPECT_TRUE(song_render_start(song, 0));
    std::vector<float> floats(size_t(music_block_length()) * 2);
    std::vector<int16_t> block(floats.size());
    for (int32_t b = 0; b < 3; b++) EXPECT_TRUE(song_render_block(floats.data(), block.data()));
    song_free(song);
    return {block[block.size() - 2], block[block.size() - 1]};
}

// The law's level by hand: the voice's volume is 255 x the amplification
// (16.16) rounded down; each side's share of it is rounded to the nearest,
// root_gain(256 - p) and root_gain(p) / 65536 for the square root (46340 at
// 128), (256 - p) / 256 and p / 256 for the linear; the mix plays 16384 x the
// side's volume / 255, rounded.
TEST(MixLaw, OneFullVoicesLevelForEachKindOfTracker) {
    struct Case {
        const char* title;
        const char* tracker;
        uint16_t channels;
        uint8_t panning;
        int32_t left, right;
    } cases[] = {
        // FastTracker 2: 3/8, 255 x 24576 / 65536 = 95.6 -> 95, the square
        // root panning: 95 x 46340 / 65536 = 67.2 -> 67 in the middle.
        {nullptr, "FastTracker v2.00", 8, 0, 6104, 0},      // 16384 x 95 / 255
        {nullptr, "FastTracker v2.00", 8, 128, 4305, 4305}, // 16384 x 67 / 255
        {nullptr, "FastTracker v2.00", 32, 128, 4305, 4305}, // whatever the count
        {"song", "OpenMPT 1.26.12.00", 8, 128, 4305, 4305},
        // The linear panning at 3/8: (95 x 128 + 128) / 256 = 48 in the middle.
        {nullptr, "MilkyTracker", 8, 0, 6104, 0},
        {nullptr, "MilkyTracker", 8, 128, 3084, 3084}, // 16384 x 48 / 255
        {"song", "MadTracker 2.0", 8, 128, 3084, 3084},
        {"song", "OpenMPT 1.20.04.00", 8, 128, 3084, 3084},
        {"song", "MOD2XM 1.0", 4, 128, 3084, 3084},
        {"song", nullptr, 4, 128, 3084, 3084},
        // ModPlug Tracker: by the channel count. 4: 1/4, 255 / 4 = 63.75 ->
        // 63; 8: 12288, 47.8 -> 47, (47 x 128 + 128) / 256 = 24 in the
        // middle; 32: 8320, 32.4 -> 32.
        {"song", "FastTracker v2.00", 4, 0, 4048, 0},      // 16384 x 63 / 255
        {"song", "FastTracker v2.00", 8, 0, 3020, 0},      // 16384 x 47 / 255
        {"song", "FastTracker v2.00", 8, 128, 1542, 1542}, // 16384 x 24 / 255
        {"song", "FastTracker v2.00", 32, 0, 2056, 0},     // 16384 x 32 / 255
    };
    for (const Case& c : cases) {
        auto frame = steady_frame(one_voice(c.title, c.tracker, c.channels, c.panning), PLAY_COMPLETE);
        EXPECT_EQ(frame.first, c.left) << (c.tracker ? c.tracker : "(blank)") << ", " << c.channels << " channels, panning "
                                       << int(c.panning);
        EXPECT_EQ(frame.second, c.right) << (c.tracker ? c.tracker : "(blank)") << ", " << c.channels
                                         << " channels, panning " << int(c.panning);
    }
}

// The default mode plays every song by its own law, whoever saved it: the
// voice at 127 (half the sample's level, rounded down), its plain split
// putting panning 0 on the right: 16384 x 127 / 255 = 8160.
TEST(MixLaw, TheDefaultModeIgnoresTheTracker) {
    for (const char* title : {static_cast<const char*>(nullptr), "song"}) {
        for (const char* tracker : {"FastTracker v2.00", "MilkyTracker", "OpenMPT 1.26.12.00"}) {
            auto frame = steady_frame(one_voice(title, tracker, 8, 0), PLAY_DEFAULT);
            EXPECT_EQ(frame.first, 0) << tracker;
            EXPECT_EQ(frame.second, 8160) << tracker;
        }
    }
}

} // namespace
