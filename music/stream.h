// stream.h - the song stream: the five operations the loader reads through,
// the record through which it uses them, and the resource stream over the
// embedded bytes. Only music/ and its tests include it.
#pragma once

#include "music/music.h"

struct StreamCallbacks {
    StreamOpen open;
    StreamClose close;
    StreamRead read;
    StreamSeek seek;
    StreamTell tell;
};

struct SongStream {
    void* handle;
    StreamCallbacks operations; // what the stream reads through
};

// The handle of the resource stream: the bytes of one embedded resource.
struct ResourceStream {
    int32_t size;
    int32_t position;
    const uint8_t* data;
};

bool stream_callbacks_installed();

SongStream* stream_open(const char* name);
// A stream over bytes in memory (the resource stream's reads and seeks over
// them), whatever operations are installed.
SongStream* stream_open_memory(const uint8_t* data, size_t size);
void stream_close(SongStream* stream);
// The bytes a stream reads, when it reads them from memory (a resource
// stream, or one over bytes in memory): null for any other stream.
const uint8_t* stream_memory(SongStream* stream, size_t* size);
void stream_read(void* destination, int32_t byte_count, SongStream* stream);
void stream_seek(SongStream* stream, int32_t offset, int32_t mode);
int32_t stream_tell(SongStream* stream);

// The resource stream: reads an embedded resource by name. A name without a
// resource opens as an empty stream.
void* resource_open(const char* name);
void resource_close(void* stream);
void resource_read(void* destination, int32_t byte_count, void* stream);
void resource_seek(void* stream, int32_t offset, int32_t mode);
int32_t resource_tell(void* stream);
