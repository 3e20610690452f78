/*
 * Builds one small DirectX .x mesh in four encodings for the loader tests: plain text, a binary
 * token stream, and either of those compressed. Both writers read TheXFixture, so a test can
 * compare what it loads against those same numbers. CompressX copies the 16-byte header and
 * deflates the body as a single block. MakeXSlow writes a text file whose size grows with its
 * frame count.
 */
#include "tests/x_fixtures.h"

#include <zlib.h>
#include <cstdio>
#include <cstring>
#include <string>

const XFixture& TheXFixture() {
    // A function-local static: it is built on the first call, and the returned reference stays
    // valid for the rest of the run. The initialisers follow the struct's field order: seven
    // positions, seven texcoords, two normals, then two of each material field.
    static const XFixture fixture = {
        {{0, 0, 1}, {2, 0, 1}, {2, 3, 1}, {0, 3, 1}, {5, 0, -2}, {6, 0, -2}, {5, 1, -2.5f}},
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.125f}},
        {{0, 0, 1}, {0, 0.6f, -0.8f}},
        {{1.0f, 0.5f, 0.25f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.5f}},
        {20.0f, 5.0f},
        {{0.1f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.5f}, {0.25f, 0.0f, 0.0f}},
    };
    return fixture;
}

std::vector<uint8_t> MakeXText() {
    const XFixture& f = TheXFixture();
    // The header is exactly 16 characters ("xof ", "0302", "txt ", "0032"); the "7;" that follows
    // is the vertex count.
    std::string s = "xof 0302txt 0032\n// two materials\nFrame Root {\n Mesh Shape {\n  7;\n";
    char line[512];
    for (int i = 0; i < 7; ++i) {
        // %g prints each float briefly (0.6f becomes "0.6", which reads back as the same float).
        // Every row but the last ends in ","; the last ends in ";", so the list closes with ";;",
        // as in "5;1;-2.5;;".
        std::snprintf(line, sizeof line, "  %g;%g;%g;%s\n", f.positions[i][0], f.positions[i][1], f.positions[i][2],
                      i < 6 ? "," : ";");
        s += line;
    }
    // Two faces: the quad over vertices 0-3 and the triangle over 4-6.
    s += "  2;\n  4;0,1,2,3;,\n  3;4,5,6;;\n";
    s += "  MeshNormals {\n   2;\n";
    for (int i = 0; i < 2; ++i) {
        std::snprintf(line, sizeof line, "   %g;%g;%g;%s\n", f.normals[i][0], f.normals[i][1], f.normals[i][2],
                      i < 1 ? "," : ";");
        s += line;
    }
    // The normal indices use the same face layout as the positions: every quad corner points at
    // normal 0, and every triangle corner at normal 1.
    s += "   2;\n   4;0,0,0,0;,\n   3;1,1,1;;\n  }\n";
    s += "  MeshTextureCoords {\n   7;\n";
    for (int i = 0; i < 7; ++i) {
        std::snprintf(line, sizeof line, "   %g;%g;%s\n", f.texcoords[i][0], f.texcoords[i][1], i < 6 ? "," : ";");
        s += line;
    }
    // Two materials, two faces, then each face's material index: face 0 gets material 0 and face 1
    // gets material 1.
    s += "  }\n  MeshMaterialList {\n   2;\n   2;\n   0,\n   1;;\n";
    for (int m = 0; m < 2; ++m) {
        // One Material block: RGBA face colour, power, RGB specular, RGB emissive. The 512-byte
        // buffer holds it with room to spare.
        std::snprintf(
            line, sizeof line, "   Material {\n    %g;%g;%g;%g;;\n    %g;\n    %g;%g;%g;;\n    %g;%g;%g;;\n   }\n",
            f.faceColour[m][0], f.faceColour[m][1], f.faceColour[m][2], f.faceColour[m][3], f.power[m],
            f.specular[m][0], f.specular[m][1], f.specular[m][2], f.emissive[m][0], f.emissive[m][1], f.emissive[m][2]);
        s += line;
    }
    s += "  }\n }\n}\n";
    // The string's bytes without a terminating NUL.
    return std::vector<uint8_t>(s.begin(), s.end());
}

namespace {

// The binary token stream of a .x file.
class XTokens {
public:
    // Tokens are appended as little-endian 16-bit ids followed by their data.
    std::vector<uint8_t> bytes;

    // Low byte first; Dword writes its low word first, so every value ends up little-endian.
    void Word(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Dword(uint32_t v) {
        Word(static_cast<uint16_t>(v));
        Word(static_cast<uint16_t>(v >> 16));
    }
    // Token 1, a name: its length as a dword, then the characters with no terminator.
    void Name(const char* name) {
        Word(1);
        Dword(static_cast<uint32_t>(std::strlen(name)));
        bytes.insert(bytes.end(), name, name + std::strlen(name));
    }
    // Tokens 0x0A and 0x0B are the opening and closing braces.
    void Open() { Word(0x0A); }
    void Close() { Word(0x0B); }
    // Token 6: a dword count followed by that many dwords.
    void Ints(std::initializer_list<uint32_t> values) {
        Word(6);
        Dword(static_cast<uint32_t>(values.size()));
        for (uint32_t v : values) Dword(v);
    }
    // Token 7: 32-bit floats, which match the "0032" in the header.
    void Floats(const float* values, int count) {
        Word(7);
        Dword(static_cast<uint32_t>(count));
        for (int i = 0; i < count; ++i) {
            uint32_t bits;
            // memcpy copies the exact IEEE bits without breaking aliasing rules.
            std::memcpy(&bits, &values[i], 4);
            Dword(bits);
        }
    }
};

}  // namespace

std::vector<uint8_t> MakeXBinary() {
    const XFixture& f = TheXFixture();
    XTokens t;
    const char header[] = "xof 0302bin 0032";
    // Only the 16 header characters are copied, not the string's NUL.
    t.bytes.insert(t.bytes.end(), header, header + 16);
    t.Name("Frame");
    t.Name("Root");
    t.Open();
    t.Name("Mesh");
    t.Name("Shape");
    t.Open();
    t.Ints({7});
    // [7][3] is contiguous, so 21 floats cover all seven positions. The binary form has none of
    // the text form's "," and ";" separators.
    t.Floats(&f.positions[0][0], 21);
    // The face list flattened: count 2, then 4 with the quad's corners, then 3 with the
    // triangle's.
    t.Ints({2, 4, 0, 1, 2, 3, 3, 4, 5, 6});
    t.Name("MeshNormals");
    t.Open();
    t.Ints({2});
    t.Floats(&f.normals[0][0], 6);
    t.Ints({2, 4, 0, 0, 0, 0, 3, 1, 1, 1});
    t.Close();
    t.Name("MeshTextureCoords");
    t.Open();
    t.Ints({7});
    t.Floats(&f.texcoords[0][0], 14);
    t.Close();
    t.Name("MeshMaterialList");
    t.Open();
    // Material count, face count, then the per-face material indices 0 and 1.
    t.Ints({2, 2, 0, 1});
    for (int m = 0; m < 2; ++m) {
        t.Name("Material");
        t.Open();
        // The same field order as the text Material block.
        float values[11] = {f.faceColour[m][0], f.faceColour[m][1], f.faceColour[m][2], f.faceColour[m][3],
                            f.power[m],         f.specular[m][0],   f.specular[m][1],   f.specular[m][2],
                            f.emissive[m][0],   f.emissive[m][1],   f.emissive[m][2]};
        t.Floats(values, 11);
        t.Close();
    }
    t.Close();  // material list
    t.Close();  // mesh
    t.Close();  // frame
    return t.bytes;
}

std::vector<uint8_t> CompressX(const std::vector<uint8_t>& plain) {
    // "xof 0302" + "tzip"/"bzip" + "0032", the whole uncompressed size
    // (header included), then blocks of at most 32 KiB: uncompressed size,
    // compressed size counting the "CK" that starts the raw deflate data.
    std::vector<uint8_t> out(plain.begin(), plain.begin() + 16);
    // Bytes 8-11 choose the container type: "bzip" when the source's "bin " starts with 'b',
    // "tzip" otherwise.
    std::memcpy(out.data() + 8, plain[8] == 'b' ? "bzip" : "tzip", 4);
    auto put16 = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // The total counts the 16 header bytes. It is written as two 16-bit halves, giving a 32-bit
    // little-endian value at offset 16.
    uint32_t total = static_cast<uint32_t>(plain.size());
    put16(total & 0xFFFF);
    put16(total >> 16);
    size_t body = plain.size() - 16;  // the fixtures fit in one block
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(body)) + 64);
    z_stream z{};
    // A windowBits of -15 gives raw deflate with no zlib header or checksum, which is what must
    // follow the "CK".
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<uint8_t*>(plain.data() + 16);
    z.avail_in = static_cast<uInt>(body);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    // A single Z_FINISH call is enough because the output buffer is at least compressBound of the
    // input.
    deflate(&z, Z_FINISH);
    size_t packedSize = packed.size() - z.avail_out;
    deflateEnd(&z);
    put16(static_cast<uint32_t>(body));
    // The block header lands at offsets 20 (inflated size) and 22 (packed size); the +2 counts the
    // "CK" at 24, and the deflate data starts at 26.
    put16(static_cast<uint32_t>(packedSize + 2));
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
    return out;
}

// "0303" is the format version here. Each frame has a unique name f<i> and its own one-triangle
// mesh and one-entry material list, so the file holds `frames` materials.
std::vector<uint8_t> MakeXSlow(int frames) {
    std::string text = "xof 0303txt 0032\n";
    for (int i = 0; i < frames; ++i)
        text += "Frame f" + std::to_string(i) +
                " { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; "
                "Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; } } } }\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}
