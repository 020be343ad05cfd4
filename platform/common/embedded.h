// embedded.h - the table of resources built into the program.
#pragma once

#include <cstddef>

struct EmbeddedResource {
    const char* name;
    const unsigned char* data;
    size_t size;
};

// Generated at build time from assets/resources.list; ends with a null name.
extern const EmbeddedResource embedded_resources[];
extern const size_t embedded_resource_count;

// The embedded resource of that name, or null.
const EmbeddedResource* embedded_find(const char* name);
