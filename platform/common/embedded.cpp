// embedded.cpp - looks resources up in the built-in table (the SDL, browser
// and headless backends).
#include "platform/common/embedded.h"

#include <cstring>

const EmbeddedResource* embedded_find(const char* name) {
    if (!name) return nullptr;
    for (size_t i = 0; i < embedded_resource_count; i++)
        if (std::strcmp(embedded_resources[i].name, name) == 0) return &embedded_resources[i];
    return nullptr;
}
