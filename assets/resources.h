// The assets compiled into the executable, found by number and type the way
// the show's code asks for them: find, size, lock. Loaders go through
// OpenAsset (assets/asset_source.h), which also reports a missing one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One row of the generated table (Data/resources.manifest lists them).
struct EmbeddedResource {
    int id;
    const char* type;  // "RCDATA", or "MUSIC" for the soundtrack
    const char* name;  // the asset's file-like label, e.g. "Data\\Shaders\\RGBSplit.fx"
    const unsigned char* begin;
    const unsigned char* end;  // followed by a zero byte that the size leaves out
};

extern const EmbeddedResource kEmbeddedResources[];  // ends with a row of id 0

#ifdef __EMSCRIPTEN__
// The browser build's assets travel in one blob beside the program (its
// assembler cannot embed files); the table points into the program's copy,
// which LoadResourceBlob fills from the page's file before anything asks for
// a resource. False, with the reason, when the file is missing or is not
// the blob this program was built with.
extern const size_t kResourceBlobSize;
extern unsigned char kResourceBlob[];
bool LoadResourceBlob(const char* path, std::string* error);
#endif

// Null when the executable carries no resource of that type and id.
const EmbeddedResource* FindResource(int id, const char* type);
uint32_t SizeofResource(const EmbeddedResource* resource);
const void* LockResource(const EmbeddedResource* resource);
