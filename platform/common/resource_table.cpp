// resource_table.cpp - the embedded resources by name, for the backends that
// carry them all in the program's built-in table (SDL and the browser). The
// headless backend looks in the same table under its own replacements.
#include "platform/common/embedded.h"
#include "platform/platform.h"

bool platform_resource_find(const char* name, const uint8_t** data, size_t* size) {
    const EmbeddedResource* resource = embedded_find(name);
    if (!resource) return false;
    *data = resource->data;
    *size = resource->size;
    return true;
}
