// headless_resources.cpp - the embedded resources, under the replacements a
// test or tool sets (headless_override_resource).
#include "platform/common/embedded.h"
#include "platform/headless/headless_internal.h"

// Looks a name up among the overrides first, then among the embedded resources, and hands out a
// pointer without copying. An override's pointer holds only until that name is replaced or the
// machine is reset.
static HeadlessMachine& machine = headless_machine;

bool platform_resource_find(const char* name, const uint8_t** data, size_t* size) {
    if (!name) return false;
    auto found = machine.overrides.find(name);
    if (found != machine.overrides.end()) {
        // Ends the search, so a hidden name seems absent even when embedded.
        if (found->second.hidden) return false;
        *data = found->second.bytes.data();
        *size = found->second.bytes.size();
        return true;
    }
    const EmbeddedResource* resource = embedded_find(name);
    if (!resource) return false;
    *data = resource->data;
    *size = resource->size;
    return true;
}
