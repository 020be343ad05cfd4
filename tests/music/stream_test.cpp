// Tests for the song stream: installing the operations, and the resource
// stream's reads and seeks with their clamps.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/music/music_fixture.h"

namespace {

void* open_nothing(const char*) { return nullptr; }

TEST(Stream, AnIncompleteSetInstallsNothingAndOutputDoesNotOpen) {
    // The callbacks are global, so a complete set goes in first; the check below then proves that
    // a set without its last operation also takes out the one installed before.
    use_resource_stream();
    EXPECT_TRUE(stream_callbacks_installed());
    set_stream_callbacks(resource_open, resource_close, resource_read, resource_seek, nullptr);
    EXPECT_FALSE(stream_callbacks_installed());
    EXPECT_EQ(stream_open("ANY"), nullptr);
    EXPECT_FALSE(music_output_open(44100));
    // Puts the complete set back, since the callbacks outlive this test.
    use_resource_stream();
}

TEST(Stream, NoStreamReadsAndTellsNothing) {
    char byte = 7;
    stream_read(&byte, 1, nullptr);
    stream_seek(nullptr, 5, SEEK_FROM_START);
    stream_close(nullptr);
    EXPECT_EQ(byte, 7);
    EXPECT_EQ(stream_tell(nullptr), 0);
}

TEST(Stream, AnOpenThatFailsGivesNoStream) {
    set_stream_callbacks(open_nothing, resource_close, resource_read, resource_seek, resource_tell);
    EXPECT_EQ(stream_open("ANY"), nullptr);
    use_resource_stream();
}

// For sizes up to 256 each byte equals its own offset, so a value read back tells where it came
// from. The vector is a member so that the bytes live until the destructor has closed the stream.
struct ResourceBytes {
    std::vector<uint8_t> bytes;
    void* stream;
    explicit ResourceBytes(size_t size) {
        for (size_t i = 0; i < size; i++) bytes.push_back(static_cast<uint8_t>(i));
        headless_override_resource("STREAM_BYTES", bytes.data(), bytes.size());
        stream = resource_open("STREAM_BYTES");
    }
    ~ResourceBytes() { resource_close(stream); }
};

TEST(Stream, ReadsAreShortenedAtTheEnd) {
    ResourceBytes r(50);
    resource_seek(r.stream, 40, SEEK_FROM_START);
    uint8_t buffer[40];
    memset(buffer, 0xEE, sizeof buffer);
    // Only 10 of the 40 bytes asked for are left: offsets 40 to 49 land in buffer[0] to buffer[9],
    // and the 0xEE fill must survive from buffer[10] on.
    resource_read(buffer, 40, r.stream);
    EXPECT_EQ(buffer[0], 40);
    EXPECT_EQ(buffer[9], 49);
    EXPECT_EQ(buffer[10], 0xEE);
    EXPECT_EQ(resource_tell(r.stream), 50);
    buffer[0] = 0xEE;
    resource_read(buffer, 40, r.stream);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(resource_tell(r.stream), 50);
}

TEST(Stream, SeeksStayInsideTheBytes) {
    // Each case seeks to `from`, then by `offset` in `mode`, within 50 bytes. From the end, -17
    // gives 50 - 17 = 33. Mode 3 must leave the position at 10. INT32_MAX past the end does not
    // fit 32 bits and must still clamp to 50.
    struct Case {
        int32_t from, offset, mode, expected;
    } cases[] = {
        {0, 100, SEEK_FROM_END, 50},   {0, -17, SEEK_FROM_END, 33}, {10, 5, SEEK_FROM_HERE, 15},
        {10, 20, SEEK_FROM_START, 20}, {10, 99, 3, 10},             {10, 60, SEEK_FROM_START, 50},
        {10, -30, SEEK_FROM_HERE, 0},  {0, INT32_MAX, SEEK_FROM_END, 50},
    };
    for (const Case& c : cases) {
        ResourceBytes r(50);
        resource_seek(r.stream, c.from, SEEK_FROM_START);
        resource_seek(r.stream, c.offset, c.mode);
        EXPECT_EQ(resource_tell(r.stream), c.expected) << c.from << " " << c.offset << " mode " << c.mode;
    }
}

TEST(Stream, AMissingResourceOpensEmpty) {
    headless_override_resource("HIDDEN", nullptr, 0);
    // A hidden resource still gives a stream, one of zero bytes, so the failure only shows when
    // song_load finds no song in it.
    void* stream = resource_open("HIDDEN");
    ASSERT_NE(stream, nullptr);
    uint8_t byte = 9;
    resource_read(&byte, 1, stream);
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(resource_tell(stream), 0);
    resource_close(stream);
    use_resource_stream();
    EXPECT_EQ(song_load("HIDDEN", nullptr), nullptr);
    EXPECT_STREQ(song_load_error(), "neither an Extended Module nor a MOD song");
}

} // namespace
