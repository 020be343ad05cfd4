// win32_resources.cpp - the embedded resources, looked up by name in the
// program's own module: the song as RCDATA, the pictures as bitmaps (the DIB
// without its file header, as the seam describes), the icon as an icon group.
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

bool platform_resource_find(const char* name, const uint8_t** data, size_t* size) {
    if (!name || !data || !size) return false;
    HMODULE module = win32_module();
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10)); // RT_RCDATA
    if (!found) found = FindResourceA(module, name, MAKEINTRESOURCEA(2)); // RT_BITMAP
    if (!found) found = FindResourceA(module, name, MAKEINTRESOURCEA(14)); // RT_GROUP_ICON
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    // Resources stay mapped with the module for the whole run.
    *data = static_cast<const uint8_t*>(bytes);
    *size = size_t(SizeofResource(module, found));
    return true;
}
