#include "assets/asset_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assets/resources.h"
#include "platform/file_io.h"
#include "platform/fx_parser.h"

namespace {

std::string s_folder;

// A font's readers (FreeType, the dialog's) keep reading the bytes they were
// made from: only the embedded copy lives long enough for them.
bool KeepsReadingItsBytes(const char* kind) { return std::strcmp(kind, "font") == 0; }

// How large a file of each kind may be, well above what the show's own
// assets need (its largest: a 7 KB effect, a 3 MB mesh, a 4.3 MB song), so
// that a wrong file in the folder is refused before it is read whole.
struct KindLimit {
    const char* kind;
    size_t bytes;
};
const KindLimit kKindLimits[] = {
    // A 4096 x 4096 picture (the decoder's largest) stored without compression.
    {"texture", size_t{80} << 20},
    // Six 2048 x 2048 DXT1 faces (the largest face) with their mip chains: 32 MiB.
    {"cube texture", size_t{40} << 20},
    {"mesh", size_t{64} << 20},
    {"effect", Fx::kMaxFileBytes},
    {"music", size_t{64} << 20},
};

}  // namespace

size_t MaxAssetFileBytes(const char* kind) {
    for (const KindLimit& limit : kKindLimits)
        if (std::strcmp(kind, limit.kind) == 0) return limit.bytes;
    return kMaxAssetFileBytes;
}

void SetAssetFolder(const std::string& dir) { s_folder = dir; }
const std::string& AssetFolder() { return s_folder; }

std::string AssetFilePath(const char* name) {
    if (s_folder.empty() || !name || !*name) return std::string();
    std::string path = s_folder + "/" + name;
    for (size_t i = s_folder.size(); i < path.size(); ++i)
        if (path[i] == '\\') path[i] = '/';
    return path;
}

bool OpenAsset(int id, const char* type, const char* kind, AssetBytes* out, const char* name, bool quiet) {
    *out = AssetBytes{};
    out->kind = kind;
    out->id = id;
    if (name) out->name = name;
    const EmbeddedResource* resource = FindResource(id, type);
    if (resource) out->name = resource->name;

    // The folder's file of that name, where there is one. Only "no such
    // file" means it is not there: a file that is there but cannot be read
    // (not a regular file, too large, a link loop, no permission, a path
    // through a file) is said in one line and the embedded copy is used.
    std::string path = KeepsReadingItsBytes(kind) ? std::string() : AssetFilePath(out->name);
    if (!path.empty()) {
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        std::string why;
        switch (Platform::ReadFileBytes(path.c_str(), MaxAssetFileBytes(kind), bytes.get(), &why)) {
        case Platform::ReadResult::Ok: {
            // An empty file still gives a pointer: the decoders then say why it is no use.
            static const uint8_t kNoBytes = 0;
            out->file = path;
            out->data = bytes->empty() ? &kNoBytes : bytes->data();
            out->size = bytes->size();
            out->storage = std::move(bytes);
            return true;
        }
        case Platform::ReadResult::Missing: break;
        case Platform::ReadResult::Failed:
            out->refused = path + ": " + why;
            if (!resource) {
                if (!quiet)
                    std::fprintf(stderr, "lumivane: %s resource %d from %s cannot be read: %s\n", kind, id,
                                 path.c_str(), why.c_str());
                return false;
            }
            if (!quiet)
                std::fprintf(stderr, "lumivane: %s resource %d from %s cannot be read: %s; the built-in copy is used\n",
                             kind, id, path.c_str(), why.c_str());
            break;
        }
    }

    if (!resource) {
        if (quiet)
            return false;
        else if (name)
            std::fprintf(stderr, "lumivane: %s resource %d (%s) is missing\n", kind, id, name);
        else
            std::fprintf(stderr, "lumivane: %s resource %d is missing\n", kind, id);
        return false;
    }
    out->data = static_cast<const uint8_t*>(LockResource(resource));
    out->size = SizeofResource(resource);
    return true;
}

void ReportBadAsset(const AssetBytes& asset, const char* why) {
    if (!asset.file.empty())
        std::fprintf(stderr, "lumivane: %s resource %d from %s cannot be used: %s\n", asset.kind, asset.id,
                     asset.file.c_str(), why);
    else
        std::fprintf(stderr, "lumivane: %s resource %d (%s) cannot be used: %s\n", asset.kind, asset.id, asset.name,
                     why);
}
