/*
 * Checks that LoadXMesh reads the same two subsets, vertices and materials from all four encodings
 * of the fixture mesh, and that damaged or cut-short inputs fail with an error message and leave
 * the mesh empty. The helpers compare vectors, measure a triangle's winding, and patch bytes of a
 * compressed file at known offsets.
 */
#include <gtest/gtest.h>

#include "assets/x_mesh.h"
#include "tests/x_fixtures.h"

namespace {

void ExpectNear3(const float* a, const float* b, const char* what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-6f) << what << "[" << k << "]";
}

// Twice the signed area of a triangle seen from +z: the winding.
float Winding(const float* a, const float* b, const float* c) {
    // The z of the cross product. For fixture corners 0, 1, 2, (0,0), (2,0), (2,3), it gives 2*3 -
    // 0*2 = 6. Swapping any two corners flips the sign.
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// A copy with `bytes` written at `offset`.
std::vector<uint8_t> Patched(std::vector<uint8_t> file, size_t offset, const std::vector<uint8_t>& bytes) {
    // The file is taken by value, so the caller's copy stays intact; offset plus bytes.size() must
    // lie within the file.
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(offset));
    return file;
}

// The whole uncompressed size a compressed file declares, and its bytes.
uint32_t ReadTotal(const std::vector<uint8_t>& file) {
    // Little-endian. Only the top byte needs the uint32_t cast, since shifting a promoted int by
    // 24 could reach its sign bit.
    return file[16] | file[17] << 8 | file[18] << 16 | static_cast<uint32_t>(file[19]) << 24;
}
std::vector<uint8_t> LittleEndian(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

}  // namespace

TEST(XMesh, TextBinaryAndCompressedFilesGiveTheSameSubsetsAndMaterials) {
    const XFixture& f = TheXFixture();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each compressed case gets a fresh build of its source, so no two cases share bytes.
    const Case cases[] = {
        {"text", MakeXText()},
        {"binary", MakeXBinary()},
        {"compressed text", CompressX(MakeXText())},
        {"compressed binary", CompressX(MakeXBinary())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData mesh;
        std::string error;
        // An ASSERT failing inside this loop ends the whole test, not just the current case.
        ASSERT_TRUE(LoadXMesh(c.bytes.data(), c.bytes.size(), &mesh, &error)) << error;
        ASSERT_EQ(mesh.subsets.size(), 2u);
        ASSERT_EQ(mesh.materials.size(), 2u);

        // Subset 0: the quad, split into two triangles of its own winding.
        const MeshSubset& quad = mesh.subsets[0];
        EXPECT_EQ(quad.vertexCount, 4u);
        EXPECT_EQ(quad.triangleCount, 2u);
        // The corners of the file's first triangle set the reference sign, +6 for these positions.
        float quadWinding = Winding(f.positions[0], f.positions[1], f.positions[2]);
        for (uint32_t t = 0; t < quad.triangleCount; ++t) {
            const uint16_t* tri = &mesh.indices[quad.firstIndex + 3 * t];
            const MeshVertex* v = &mesh.vertices[quad.firstVertex];
            // Indices are relative to the subset's firstVertex, so each must be below its
            // vertexCount.
            for (int k = 0; k < 3; ++k) ASSERT_LT(tri[k], quad.vertexCount);
            // The quad may be split along either diagonal, but each half must keep the file's
            // winding: the product of the two signs must be positive.
            EXPECT_GT(Winding(v[tri[0]].position, v[tri[1]].position, v[tri[2]].position) * quadWinding, 0.0f);
        }
        for (uint32_t i = 0; i < quad.vertexCount; ++i) {
            const MeshVertex& v = mesh.vertices[quad.firstVertex + i];
            // Vertex order inside the subset is free. Each vertex is matched by exact x and y,
            // since the four quad corners all share z = 1 and differ in x or y.
            int corner = -1;  // which file vertex this is
            for (int p = 0; p < 4; ++p)
                if (v.position[0] == f.positions[p][0] && v.position[1] == f.positions[p][1]) corner = p;
            ASSERT_GE(corner, 0);
            ExpectNear3(v.position, f.positions[corner], "position");
            // Every quad vertex must carry normal 0, taken from the face's own normal index list.
            ExpectNear3(v.normal, f.normals[0], "normal");
            EXPECT_NEAR(v.texcoord[0], f.texcoords[corner][0], 1e-6f);
            EXPECT_NEAR(v.texcoord[1], f.texcoords[corner][1], 1e-6f);
        }

        // Subset 1: the triangle, corners in the file's order.
        const MeshSubset& tri = mesh.subsets[1];
        EXPECT_EQ(tri.vertexCount, 3u);
        ASSERT_EQ(tri.triangleCount, 1u);
        for (int k = 0; k < 3; ++k) {
            // Corner k of the only triangle must be file vertex 4 + k, so the loader keeps the
            // original order here.
            const MeshVertex& v = mesh.vertices[tri.firstVertex + mesh.indices[tri.firstIndex + k]];
            ExpectNear3(v.position, f.positions[4 + k], "position");
            ExpectNear3(v.normal, f.normals[1], "normal");
            EXPECT_NEAR(v.texcoord[0], f.texcoords[4 + k][0], 1e-6f);
            EXPECT_NEAR(v.texcoord[1], f.texcoords[4 + k][1], 1e-6f);
        }

        for (int m = 0; m < 2; ++m) {
            const MeshMaterial& mat = mesh.materials[m];
            for (int k = 0; k < 4; ++k) {
                // The file gives no separate ambient colour, and the test expects the face colour
                // in both diffuse and ambient.
                EXPECT_FLOAT_EQ(mat.diffuse[k], f.faceColour[m][k]);
                EXPECT_FLOAT_EQ(mat.ambient[k], f.faceColour[m][k]);
            }
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(mat.specular[k], f.specular[m][k]);
                EXPECT_FLOAT_EQ(mat.emissive[k], f.emissive[m][k]);
            }
            EXPECT_FLOAT_EQ(mat.power, f.power[m]);
        }
    }
}

TEST(XMesh, DamagedFilesFailWithAReason) {
    std::vector<uint8_t> text = MakeXText();
    // Offsets into this binary-based file follow CompressX: total size at 16, block sizes at 20
    // and 22, "CK" at 24, deflate data from 26. Cutting it at 40 bytes keeps only 14 bytes of
    // deflate data.
    std::vector<uint8_t> compressed = CompressX(MakeXBinary());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // In the over-large cases, 0xFFFF is above 32768, 0x7FFF claims more packed bytes than the
    // file holds, and a total of 17 leaves room for just one body byte.
    const Case cases[] = {
        {"empty", {}},
        {"not a .x file", std::vector<uint8_t>(100, 'z')},
        {"header only", std::vector<uint8_t>(text.begin(), text.begin() + 16)},
        {"text cut short", std::vector<uint8_t>(text.begin(), text.begin() + static_cast<long>(text.size() / 2))},
        {"compressed cut short", std::vector<uint8_t>(compressed.begin(), compressed.begin() + 40)},
        // After the header: the whole size (4 bytes at 16), then the block's
        // inflated size (20), its packed size (22) and the CK mark (24).
        {"compressed, no CK mark", Patched(compressed, 24, {'X'})},
        {"compressed, a block beyond 32 KiB", Patched(compressed, 20, {0xFF, 0xFF})},
        {"compressed, a block past the end", Patched(compressed, 22, {0xFF, 0x7F})},
        {"compressed, a size of 4 GiB", Patched(compressed, 16, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"compressed, a size the blocks exceed", Patched(compressed, 16, {17, 0, 0, 0})},
        {"compressed, a size the blocks fall short of",
         Patched(compressed, 16, LittleEndian(ReadTotal(compressed) + 1))},
        {"compressed, damaged deflate data", Patched(compressed, 26, {0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        MeshData mesh;
        std::string error;
        // A failure must also give a reason and leave no vertices or subsets behind.
        EXPECT_FALSE(LoadXMesh(c.bytes.data(), c.bytes.size(), &mesh, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(mesh.vertices.empty() && mesh.subsets.empty()) << c.name;
    }
}
