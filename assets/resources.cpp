/*
 * Finds embedded resources by scanning the generated table and gives each one's size and first
 * byte, with null lookups giving 0 and null. In the browser build, LoadResourceBlob fills the blob
 * the table points into, and must succeed before any lookup.
 */
#include "assets/resources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

const EmbeddedResource* FindResource(int id, const char* type) {
    // Stops at the first row with a null type. Both id and type must match, and the first such row
    // wins.
    for (const EmbeddedResource* r = kEmbeddedResources; r->type; ++r)
        if (r->id == id && std::strcmp(r->type, type) == 0) return r;
    return nullptr;
}

uint32_t SizeofResource(const EmbeddedResource* resource) {
    return resource ? static_cast<uint32_t>(resource->end - resource->begin) : 0;
}

const void* LockResource(const EmbeddedResource* resource) { return resource ? resource->begin : nullptr; }

#ifdef __EMSCRIPTEN__
bool LoadResourceBlob(const char* path, std::string* error) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        *error = std::string(path) + " cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    const size_t read = std::fread(kResourceBlob, 1, kResourceBlobSize, file);
    // One more byte after a full read means the file is longer than the blob.
    const bool longer = std::fgetc(file) != EOF;
    std::fclose(file);
    if (read != kResourceBlobSize || longer) {
        *error = std::string(path) + " holds " + (longer ? "more" : "fewer") + " bytes than this program's assets";
        return false;
    }
    // Sets the zero byte that follows the blob's last resource.
    kResourceBlob[kResourceBlobSize] = 0;
    return true;
}
#endif
