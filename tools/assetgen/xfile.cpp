/*
 * Serialises a triangle mesh into the binary DirectX .x format and can repack that into its
 * compressed "bzip" variant. Writer builds everything as little-endian tokens in one byte buffer.
 * WriteBinaryX nests Frame, Mesh and then the normal, texture-coordinate and material templates,
 * closing each in reverse order. CompressX expects WriteBinaryX's output, including its 16-byte
 * header.
 */
#include "xfile.h"

#include <zlib.h>

#include <cstring>

namespace {

// Token codes of the binary .x stream: name, integer list, float list and the two braces.
enum Token : uint16_t { kName = 1, kIntList = 6, kFloatList = 7, kOpenBrace = 10, kCloseBrace = 11 };

struct Writer {
    std::vector<uint8_t> out;
    void Word(uint16_t v) { out.insert(out.end(), {(uint8_t)v, (uint8_t)(v >> 8)}); }
    void Dword(uint32_t v) {
        out.insert(out.end(), {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)});
    }
    // A name is the token code, a 32-bit length and the raw bytes, with no terminator.
    void Name(const std::string& s) {
        Word(kName);
        Dword((uint32_t)s.size());
        out.insert(out.end(), s.begin(), s.end());
    }
    void Open(const std::string& type, const std::string& name = "") {
        Name(type);
        if (!name.empty()) Name(name);
        Word(kOpenBrace);
    }
    void Close() { Word(kCloseBrace); }
    void Ints(const std::vector<uint32_t>& v) {
        Word(kIntList);
        Dword((uint32_t)v.size());
        for (uint32_t x : v) Dword(x);
    }
    // Each float goes out as its IEEE bit pattern; memcpy reads those bits without breaking
    // aliasing rules.
    void Floats(const std::vector<float>& v) {
        Word(kFloatList);
        Dword((uint32_t)v.size());
        for (float f : v) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Dword(bits);
        }
    }
};

std::vector<uint32_t> FaceList(const MeshData& mesh) {
    // The list is the triangle count followed by "3, a, b, c" for each triangle, so two triangles
    // give 9 integers. tri must hold a multiple of 3 indices.
    std::vector<uint32_t> faces = {(uint32_t)(mesh.tri.size() / 3)};
    for (size_t t = 0; t < mesh.tri.size(); t += 3)
        faces.insert(faces.end(), {3, mesh.tri[t], mesh.tri[t + 1], mesh.tri[t + 2]});
    return faces;
}

}  // namespace

std::vector<uint8_t> WriteBinaryX(const MeshData& mesh, const std::string& name, float scale,
                                  const std::vector<XMaterial>& materials) {
    Writer w;
    const char header[] = "xof 0303bin 0032";
    // Exactly the 16 header characters are copied, without the string's terminator.
    w.out.insert(w.out.end(), header, header + 16);
    w.Open("Frame", name);
    w.Open("Mesh", name + "_mesh");
    const uint32_t n = (uint32_t)mesh.pos.size();
    w.Ints({n});
    std::vector<float> v;
    v.reserve(n * 3);
    // Positions are scaled here; the normals below are not, because a uniform scale leaves their
    // direction unchanged.
    for (const V3& p : mesh.pos) v.insert(v.end(), {p.x * scale, p.y * scale, p.z * scale});
    w.Floats(v);
    const std::vector<uint32_t> faces = FaceList(mesh);
    w.Ints(faces);

    w.Open("MeshNormals");
    w.Ints({n});
    v.clear();
    for (const V3& q : mesh.nrm) v.insert(v.end(), {q.x, q.y, q.z});
    w.Floats(v);
    // The normals reuse the face list, since normal i belongs to vertex i.
    w.Ints(faces);
    w.Close();

    w.Open("MeshTextureCoords");
    w.Ints({n});
    w.Floats(mesh.uv);
    w.Close();

    w.Open("MeshMaterialList");
    // Material count, face count, then one material index per face, so mat needs one entry per
    // triangle.
    std::vector<uint32_t> list = {(uint32_t)materials.size(), (uint32_t)mesh.mat.size()};
    for (uint8_t m : mesh.mat) list.push_back(m);
    w.Ints(list);
    for (const XMaterial& m : materials) {
        w.Open("Material");
        // Eleven floats: diffuse RGBA, specular power, specular RGB and a zero emissive RGB.
        w.Floats({m.r, m.g, m.b, m.a, m.power, m.sr, m.sg, m.sb, 0.0f, 0.0f, 0.0f});
        w.Close();
    }
    w.Close();

    w.Close();  // Mesh
    w.Close();  // Frame
    return w.out;
}

std::vector<uint8_t> CompressX(const std::vector<uint8_t>& binaryX) {
    // Layout: the header with "bzip", the size of the whole uncompressed
    // file (header included), then chunks of at most 32 KiB of the token
    // stream: uncompressed size, compressed size (with the "CK" mark), "CK"
    // and a raw deflate stream that may refer back into the previous chunk.
    std::vector<uint8_t> out(binaryX.begin(), binaryX.begin() + 16);
    // Bytes 8 to 11 of the header are overwritten, which keeps the leading "xof 0303" and the
    // trailing "0032".
    std::memcpy(&out[8], "bzip", 4);
    const uint32_t total = (uint32_t)binaryX.size();
    out.insert(out.end(), {(uint8_t)total, (uint8_t)(total >> 8), (uint8_t)(total >> 16), (uint8_t)(total >> 24)});

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const size_t body = 16, chunk = 32768;
    // The extra 1024 bytes leave room for a chunk whose deflated form is not smaller than its
    // input.
    std::vector<uint8_t> buf(chunk + 1024);
    // The body starts after the 16-byte header: a 70000-byte file gives chunks of 32768, 32768 and
    // 4448 bytes.
    for (size_t pos = body; pos < binaryX.size(); pos += chunk) {
        const size_t len = std::min(chunk, binaryX.size() - pos);
        deflateReset(&zs);
        // Resetting before each chunk makes every chunk a complete stream ending with Z_FINISH.
        // The whole previous 32 KiB chunk, which fits the 2^15 window chosen with -15, is preset
        // as its dictionary.
        if (pos > body) deflateSetDictionary(&zs, &binaryX[pos - chunk], (uInt)chunk);
        zs.next_in = const_cast<Bytef*>(&binaryX[pos]);
        zs.avail_in = (uInt)len;
        zs.next_out = buf.data();
        zs.avail_out = (uInt)buf.size();
        deflate(&zs, Z_FINISH);
        const size_t packed = buf.size() - zs.avail_out;
        // The stored size counts the two "CK" bytes. len fits in 16 bits because it is at most
        // 32768.
        const uint16_t withMark = (uint16_t)(packed + 2);
        out.insert(out.end(),
                   {(uint8_t)len, (uint8_t)(len >> 8), (uint8_t)withMark, (uint8_t)(withMark >> 8), 'C', 'K'});
        out.insert(out.end(), buf.begin(), buf.begin() + packed);
    }
    deflateEnd(&zs);
    return out;
}
