/*
 * Builds drawable meshes from .x data. FromResource takes a mesh the prefetcher already decoded,
 * or else reads and decodes the resource through DecodeResource. FromMemory decodes bytes it is
 * given and reports failure on stderr. Both go through Decode, whose material pointer refers into
 * the mesh's own geometry.
 */
#include "assets/mesh.h"

#include <cstdio>
#include <string>

#include "assets/asset_source.h"
#include "assets/prefetch.h"
#include "platform/gpu.h"
#include "platform/isolated.h"
#include "platform/process.h"

// The mesh of a .x file, or null with the reason in `error`.
static Mesh* Decode(const uint8_t* data, size_t size, std::string* error) {
    Mesh* mesh = new Mesh;
    if (!LoadXMesh(data, size, &mesh->geometry, error)) {
        delete mesh;
        return nullptr;
    }
    // The materials pointer points into geometry.materials' buffer, so that vector must not be
    // resized while the mesh is in use.
    mesh->materialCount = static_cast<unsigned>(mesh->geometry.materials.size());
    mesh->materials = mesh->geometry.materials.data();
    return mesh;
}

Mesh* Mesh::FromResource(int resourceId) {
    Mesh* mesh = nullptr;
    switch (AssetPrefetch::TakeMesh(resourceId, &mesh)) {
    // Decoded hands over a mesh the prefetcher made. Failed returns null without reading the
    // resource again.
    case AssetPrefetch::Taken::Decoded: return mesh;
    case AssetPrefetch::Taken::Failed: return nullptr;
    case AssetPrefetch::Taken::NotQueued: break;
    }
    return DecodeResource(resourceId);
}

Mesh* Mesh::DecodeResource(int resourceId) {
    AssetBytes bytes;
    if (!OpenAsset(resourceId, "RCDATA", "mesh", &bytes)) return nullptr;
    std::string error;
    Mesh* mesh = Decode(bytes.data, bytes.size, &error);
    // A read given up because the program quits says nothing about the file.
    if (!mesh && !Platform::IsolatedWorkCancelled()) ReportBadAsset(bytes, error.c_str());
    Platform::ReturnFreeMemory();  // the inflated file and the reader's answer, freed but kept
    return mesh;
}

Mesh* Mesh::FromMemory(const uint8_t* data, size_t size, const char* label) {
    std::string error;
    Mesh* mesh = Decode(data, size, &error);
    if (!mesh) std::fprintf(stderr, "lumivane: %s cannot be used: %s\n", label, error.c_str());
    return mesh;
}

void Mesh::Draw() {
    // Subset i is drawn for material i. With 3 materials and 2 subsets, the third call returns at
    // once in DrawSubset's range check.
    for (unsigned i = 0; i < materialCount; ++i) DrawSubset(i);
}

void Mesh::DrawSubset(unsigned subset) {
    if (subset >= geometry.subsets.size()) return;
    const MeshSubset& s = geometry.subsets[subset];
    if (s.triangleCount == 0) return;
    Gpu::DrawIndexedPrimitiveUP(Gpu::kTriangleList, 0, s.vertexCount, s.triangleCount,
                                geometry.indices.data() + s.firstIndex, geometry.vertices.data() + s.firstVertex,
                                sizeof(MeshVertex));
}
