// stream.cpp - the five stream operations the loader reads through, and the
// resource stream the intro installs: reads over the bytes of an embedded
// resource, shortened at its end, seeks kept inside it. A song in memory is
// read the same way, through a resource stream over its bytes.
#include <cstdlib>
#include <cstring>

#include "music/stream.h"
#include "platform/platform.h"

// Either all five operations are set or all are null, since set_stream_callbacks never stores a
// partial set.
static StreamCallbacks installed = {};

static void* resource_stream_over(const uint8_t* data, size_t size);

void set_stream_callbacks(StreamOpen open, StreamClose close, StreamRead read, StreamSeek seek,
                          StreamTell tell) {
    // One null among the five clears the whole set, and stream_open then returns null until a full
    // set is installed.
    if (open && close && read && seek && tell) {
        installed = StreamCallbacks{open, close, read, seek, tell};
    } else {
        installed = StreamCallbacks{};
    }
}

void use_resource_stream() {
    set_stream_callbacks(resource_open, resource_close, resource_read, resource_seek, resource_tell);
}

bool stream_callbacks_installed() {
    return installed.open && installed.close && installed.read && installed.seek && installed.tell;
}

SongStream* stream_open(const char* name) {
    if (!stream_callbacks_installed()) return nullptr;
    SongStream* stream = static_cast<SongStream*>(calloc(1, sizeof(SongStream)));
    if (!stream) return nullptr;
    // The stream keeps its own copy, so installing other operations later does not change how an
    // open stream is read or closed.
    stream->operations = installed;
    stream->handle = installed.open(name);
    // A null handle counts as a failed open, so a stream returned from here has a handle to pass
    // to its operations.
    if (!stream->handle) {
        free(stream);
        return nullptr;
    }
    return stream;
}

void stream_close(SongStream* stream) {
    if (!stream) return;
    stream->operations.close(stream->handle);
    free(stream);
}

// The pointer is to the first byte whatever the current position, and stays owned by whoever
// supplied the bytes. An empty resource stream gives null and size 0.
const uint8_t* stream_memory(SongStream* stream, size_t* size) {
    *size = 0;
    // The read operation identifies the handle's type: the cast below holds only for handles that
    // resource_stream_over made.
    if (!stream || stream->operations.read != resource_read || !stream->handle) return nullptr;
    const ResourceStream* resource = static_cast<const ResourceStream*>(stream->handle);
    *size = static_cast<size_t>(resource->size);
    return resource->data;
}

// The count actually read is not reported: a null stream leaves the destination untouched, and a
// resource stream cut short leaves its tail as it was.
void stream_read(void* destination, int32_t byte_count, SongStream* stream) {
    if (stream) stream->operations.read(destination, byte_count, stream->handle);
}

void stream_seek(SongStream* stream, int32_t offset, int32_t mode) {
    if (stream) stream->operations.seek(stream->handle, offset, mode);
}

int32_t stream_tell(SongStream* stream) { return stream ? stream->operations.tell(stream->handle) : 0; }

// The bytes are not copied, so they must outlive the stream.
SongStream* stream_open_memory(const uint8_t* data, size_t size) {
    SongStream* stream = static_cast<SongStream*>(calloc(1, sizeof(SongStream)));
    if (!stream) return nullptr;
    // The open slot stays null because the handle is made directly below.
    stream->operations = StreamCallbacks{nullptr, resource_close, resource_read, resource_seek, resource_tell};
    stream->handle = resource_stream_over(data, size);
    if (!stream->handle) {
        free(stream);
        return nullptr;
    }
    return stream;
}

// ---------------------------------------------------------------------------
// The resource stream

// Bytes too many for the 32-bit position open as empty, like a missing resource.
static void* resource_stream_over(const uint8_t* data, size_t size) {
    // Zeroed memory is already a valid empty stream: no data, size 0, position 0.
    ResourceStream* stream = static_cast<ResourceStream*>(calloc(1, sizeof(ResourceStream)));
    if (!stream) return nullptr;
    if (data && size <= INT32_MAX) {
        stream->data = data;
        stream->size = static_cast<int32_t>(size);
    }
    return stream;
}

void* resource_open(const char* name) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // With data null the size is ignored, so a missing name still yields a non-null handle and
    // stream_open succeeds.
    if (!name || !platform_resource_find(name, &data, &size)) data = nullptr;
    return resource_stream_over(data, size);
}

void resource_close(void* stream) { free(stream); }

void resource_read(void* destination, int32_t byte_count, void* handle) {
    ResourceStream* stream = static_cast<ResourceStream*>(handle);
    if (!stream || !destination || byte_count <= 0) return;
    // The sum is 64-bit so a large count cannot overflow. With size 100 and position 90, a read of
    // 20 becomes 10 and leaves the position at 100.
    if (stream->position + static_cast<int64_t>(byte_count) >= stream->size) {
        byte_count = stream->size - stream->position;
    }
    // At the end the shortened count is 0; returning here also keeps an empty stream's null data
    // out of memcpy.
    if (byte_count <= 0) return;
    memcpy(destination, stream->data + stream->position, static_cast<size_t>(byte_count));
    stream->position += byte_count;
}

void resource_seek(void* handle, int32_t offset, int32_t mode) {
    ResourceStream* stream = static_cast<ResourceStream*>(handle);
    if (!stream) return;
    // Worked out in 64 bits so adding the offset cannot overflow before the clamp; an unknown mode
    // leaves the position unchanged.
    int64_t position = stream->position;
    if (mode == SEEK_FROM_START) position = offset;
    else if (mode == SEEK_FROM_HERE) position += offset;
    else if (mode == SEEK_FROM_END) position = static_cast<int64_t>(stream->size) + offset;
    // Kept inside the bytes: past the end stops at the end, before the start at the start.
    if (position > stream->size) position = stream->size;
    if (position < 0) position = 0;
    // The position now lies between 0 and size, so the cast loses nothing and resource_read's
    // remaining count is never negative.
    stream->position = static_cast<int32_t>(position);
}

int32_t resource_tell(void* handle) {
    const ResourceStream* stream = static_cast<const ResourceStream*>(handle);
    return stream ? stream->position : 0;
}
