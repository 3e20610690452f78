// The Direct3D 9 conventions of the GPU layer, checked with pixels on a
// small render target.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/maths.h"
#include "platform/gpu.h"
#include "render/graphics_device.h"
#include "tests/gpu_fixture.h"

using GpuFixture::Image;

namespace {

// Effect source with one technique per convention the tests check; the passes that name no vertex
// shader are the ones the tests feed pre-transformed TVertex data through declaration
// kDeclScreenColourTex. Greater and NoDepth carry pass states, and NoDepth also carries the
// fFScaleX-style annotation, that later tests expect to hold only between BeginPass and End.
// VS_Fetch samples s_Texture in the vertex stage, which the float-target test relies on.
const char kTestEffect[] = R"fx(
float4x4 g_Matrix;
float    g_Depth = 0.3;
float4   g_Direction;
texture  g_Texture;
texture  g_Cube;
sampler s_Texture = sampler_state { Texture = <g_Texture>; MinFilter = POINT; MagFilter = POINT;
                                    AddressU = CLAMP; AddressV = CLAMP; };
samplerCUBE s_Cube = sampler_state { Texture = <g_Cube>; MinFilter = POINT; MagFilter = POINT; };
texture  g_Texture2;
sampler s_Texture2 = sampler_state { Texture = <g_Texture2>; MinFilter = POINT; MagFilter = POINT; };

vertexshader VS_Matrix {
    void main() {
        gl_Position = g_Matrix * in_Position;
        gl_PointSize = 4.0;
        v_Colour = in_Colour;
        v_TexCoord0 = in_TexCoord0;
    }
}
pixelshader PS_Colour { void main() { o_Colour = v_Colour; } }
pixelshader PS_Texture { void main() { o_Colour = texture(s_Texture, v_TexCoord0) * v_Colour; } }
pixelshader PS_PointCoord { void main() { o_Colour = vec4(gl_PointCoord, 0.0, 1.0); } }
pixelshader PS_Depth { void main() { o_Colour = v_Colour; gl_FragDepth = g_Depth; } }
pixelshader PS_Cube { void main() { o_Colour = texture(s_Cube, g_Direction.xyz); } }
pixelshader PS_Constant { void main() { o_Colour = g_Direction; } }
pixelshader PS_TwoTextures {
    void main() { o_Colour = texture(s_Texture, v_TexCoord0) + texture(s_Texture2, v_TexCoord0); }
}
vertexshader VS_Fetch {
    void main() {
        gl_Position = g_Matrix * in_Position;
        v_Colour = textureLod(s_Texture, in_TexCoord0, 0.0) * 0.5;  // a read in the vertex stage
    }
}

technique Colour    { pass p0 { VertexShader = null; PixelShader = PS_Colour; } }
technique Texture   { pass p0 { VertexShader = null; PixelShader = PS_Texture; } }
technique Matrix    { pass p0 { VertexShader = VS_Matrix; PixelShader = PS_Colour; } }
technique Points    { pass p0 { VertexShader = VS_Matrix; PixelShader = PS_PointCoord; } }
technique Depth     { pass p0 { VertexShader = null; PixelShader = PS_Depth; } }
technique Cube      { pass p0 { VertexShader = null; PixelShader = PS_Cube; } }
technique Constant  { pass p0 { VertexShader = null; PixelShader = PS_Constant; } }
technique TwoTextures { pass p0 { VertexShader = null; PixelShader = PS_TwoTextures; } }
technique Fetch     { pass p0 { VertexShader = VS_Fetch; PixelShader = PS_Colour; } }
technique Greater   { pass p0 { VertexShader = null; PixelShader = PS_Colour; ZFunc = GREATER; } }
technique NoDepth   { pass p0 < float fScaleX = 0.25; > { VertexShader = null; PixelShader = PS_Colour;
                                                          ZEnable = false; CullMode = NONE; } }
)fx";

// Pre-transformed: declaration 6.
struct TVertex {
    // Pixel coordinates with rhw 1, so a pixel centre sits at whole numbers, as the first test
    // checks.
    float x, y, z, rhw;
    // Packed as 0xAARRGGBB: 0xFFFF0000 is opaque red throughout these tests.
    uint32_t colour;
    // Rect runs u and v from 0 to 1 across the rectangle, so a texture spans it exactly.
    float u, v;
};
// Shader-transformed: declaration 5.
struct MVertex {
    // Untransformed position; the tests map it with g_Matrix set to an orthographic matrix in
    // pixel units, so the same numbers as a TVertex land on the same pixels.
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Size of the fixture's render target; pixel loops and At(x, y) lookups stay within it.
constexpr unsigned kWidth = 64, kHeight = 32;

// Gives each test its own 64 x 32 ARGB render target and a freshly compiled test effect, with
// depth, alpha test, blending and culling turned off, so a test enables only the state it checks.
class GpuConventions : public ::testing::Test {
protected:
    // Render-target texture drawn into by every test unless it switches to another target.
    Gpu::Texture* target = nullptr;
    // Level 0 of target; tests that switch elsewhere set this back as render target before ending.
    Gpu::Surface* surface = nullptr;
    Gpu::Effect* effect = nullptr;
    // The render target that was bound before SetUp, put back by TearDown.
    Gpu::Surface* previous = nullptr;

    // GpuFixture::Start must succeed before any Gpu call, so it is asserted first; a failed ASSERT
    // here skips the test body.
    void SetUp() override {
        ASSERT_TRUE(GpuFixture::Start());
        // Saved before SetRenderTarget so TearDown can restore it; the reference it carries is
        // released there.
        previous = Gpu::GetRenderTarget();
        target = Gpu::CreateTexture(kWidth, kHeight, 1, Gpu::kFormatA8R8G8B8, true);
        ASSERT_NE(target, nullptr);
        surface = Gpu::GetSurfaceLevel(target);
        Gpu::SetRenderTarget(surface);
        // sizeof counts the array's terminating null, which the effect text does not include,
        // hence the minus one.
        effect = Gpu::CreateEffect(kTestEffect, sizeof kTestEffect - 1, "test effect");
        ASSERT_NE(effect, nullptr);
        // Opaque black 0xFF000000 is the background many tests compare against, and depth 1 lets
        // every z from 0 to 1 pass the default LESSEQUAL test.
        Gpu::Clear(Gpu::kClearTarget | Gpu::kClearZBuffer, 0xFF000000, 1.0f);
        Gpu::SetRenderState(Gpu::kRsZEnable, 0);
        Gpu::SetRenderState(Gpu::kRsAlphaTestEnable, 0);
        Gpu::SetRenderState(Gpu::kRsAlphaBlendEnable, 0);
        Gpu::SetRenderState(Gpu::kRsCullMode, Gpu::kCullNone);
    }

    // Putting previous back first means the fixture's surface is no longer render target 0 when it
    // and its texture are released.
    void TearDown() override {
        Gpu::SetRenderTarget(previous);
        // Releases the reference GetRenderTarget returned in SetUp, as the tests do after each
        // call to it.
        Gpu::Release(previous);
        Gpu::ReleaseEffect(effect);
        Gpu::Release(surface);
        Gpu::ReleaseTexture(target);
    }

    // Draws user-pointer vertices once per pass of the named technique, with the declaration
    // looked up by number. An unknown technique fails the ASSERT, which returns from this helper
    // only, so the calling test carries on and fails on its own checks.
    void Draw(const char* technique, Gpu::Primitive type, unsigned count, const void* v, int declaration,
              unsigned stride) {
        ASSERT_TRUE(effect->SetTechnique(technique));
        Gpu::SetVertexDeclaration(GraphicsDevice::GetVertexDeclaration(declaration));
        Gpu::ForEachPass(effect, [&] { Gpu::DrawPrimitiveUP(type, count, v, stride); });
    }

    // A pre-transformed rectangle with corners in pixel coordinates.
    void Rect(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.0f,
              const char* technique = "Colour") {
        // Corners run top-left, top-right, bottom-left, bottom-right, so the strip's two triangles
        // cover the rectangle; for Rect(2, 3, 5, 7) pixel centres x 2..4 and y 3..6 fall inside.
        const TVertex v[4] = {{x0, y0, z, 1, colour, 0, 0},
                              {x1, y0, z, 1, colour, 1, 0},
                              {x0, y1, z, 1, colour, 0, 1},
                              {x1, y1, z, 1, colour, 1, 1}};
        // Four strip vertices make two triangles, hence the count of 2.
        Draw(technique, Gpu::kTriangleStrip, 2, v, kDeclScreenColourTex, sizeof(TVertex));
    }

    // Counts exact 32-bit matches, alpha included, so a pixel that differs in any channel is not
    // counted.
    static int CountColour(const Image& image, uint32_t colour) {
        int n = 0;
        for (uint32_t p : image.pixels) n += p == colour;
        return n;
    }
};

}  // namespace

// Checks that a rectangle whose right and bottom edges pass through pixel centres 5 and 7 leaves
// those pixels out, and that the shader path agrees with the pre-transformed path.
TEST_F(GpuConventions, PixelCentresAreIntegersAndRowZeroIsTheTop) {
    // Pre-transformed and shader-transformed positions of the same pixel
    // rectangle cover the same pixels: x 2..4, y 3..6, counted from the top.
    Rect(2, 3, 5, 7, 0xFFFF0000);
    Image pre = GpuFixture::ReadTarget();
    Gpu::Clear(Gpu::kClearTarget, 0xFF000000, 1.0f);
    // Passing bottom kHeight and top 0 flips y, so the shader path also counts rows from the top
    // and takes pixel units.
    effect->SetMatrix("g_Matrix", MatrixOrthoOffCenterRH(0, kWidth, kHeight, 0, 0, 1));
    const MVertex m[4] = {{2, 3, 0, 0xFFFF0000, 0, 0},
                          {5, 3, 0, 0xFFFF0000, 1, 0},
                          {2, 7, 0, 0xFFFF0000, 0, 1},
                          {5, 7, 0, 0xFFFF0000, 1, 1}};
    Draw("Matrix", Gpu::kTriangleStrip, 2, m, kDeclPosColourTex, sizeof(MVertex));
    Image shaded = GpuFixture::ReadTarget();
    for (const Image* image : {&pre, &shaded}) {
        for (int y = 0; y < static_cast<int>(kHeight); ++y) {
            for (int x = 0; x < static_cast<int>(kWidth); ++x) {
                // The rectangle 2..5 by 3..7 covers pixel centres 2..4 and 3..6; every other pixel
                // must keep the black clear colour.
                bool inside = x >= 2 && x <= 4 && y >= 3 && y <= 6;
                ASSERT_EQ(image->At(x, y), inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
            }
        }
    }
}

// Shifting a point-sampled quad by half a pixel puts each texel centre on a pixel centre, so the
// read-back image must equal the texture texel for texel.
TEST_F(GpuConventions, HalfPixelShiftedQuadMapsTexelsOntoPixelsAndLockedBytesAreARGB) {
    Gpu::Texture* texture = Gpu::CreateTexture(kWidth, kHeight, 1, Gpu::kFormatA8R8G8B8, false);
    unsigned pitch = 0;
    uint32_t* texels = reinterpret_cast<uint32_t*>(Gpu::LockTexture(texture, &pitch));
    ASSERT_NE(texels, nullptr);
    // No row padding at this width: 64 texels of 4 bytes each, so index i addresses texel (i % 64,
    // i / 64).
    EXPECT_EQ(pitch, kWidth * 4);
    // Fills each texel with an opaque colour derived from its index, so a texel landing one place
    // off shows as a mismatch; the multiply wraps modulo 2^32 and the shift leaves 24 bits for
    // red, green and blue.
    for (unsigned i = 0; i < kWidth * kHeight; ++i) texels[i] = 0xFF000000u | (i * 2654435761u >> 8);
    // Bytes in memory are B, G, R, A.
    texels[0] = 0xFF112233;
    // Byte 0 of 0xFF112233 is 0x33, the blue value, so memory order is B, G, R, A.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(texels)[0], 0x33);
    // Byte 2 holds the red value 0x11.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(texels)[2], 0x11);
    Gpu::UnlockTexture(texture);

    effect->SetTexture("g_Texture", texture);
    Rect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFFFFFFFF, 0, "Texture");
    Image image = GpuFixture::ReadTarget();
    // Each pixel must equal the texel with the same index, row by row.
    for (unsigned i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(image.pixels[i], texels[i]) << "texel " << i;
    Gpu::ReleaseTexture(texture);
}

// Uploads and reads reach the texture they name whatever unit a draw left
// active: here the first texture is still on unit 0, and the draw's second
// texture made another unit the active one.
TEST_F(GpuConventions, UploadsAndReadsReachTheNamedTextureAfterADrawOfTwo) {
    // Both textures are 4 x 4, so uploads and reads move 16 texels each.
    Gpu::Texture* first = Gpu::CreateTexture(4, 4, 1, Gpu::kFormatA8R8G8B8, false);
    Gpu::Texture* second = Gpu::CreateTexture(4, 4, 1, Gpu::kFormatA8R8G8B8, false);
    const std::vector<uint32_t> a(16, 0xFF112233u), b(16, 0xFF445566u), c(16, 0xFF778899u);
    ASSERT_TRUE(Gpu::UploadTexture(first, a.data()));
    ASSERT_TRUE(Gpu::UploadTexture(second, b.data()));
    effect->SetTexture("g_Texture", first);
    effect->SetTexture("g_Texture2", second);
    // The TwoTextures technique binds first and second on separate samplers in one draw.
    Rect(0, 0, 4, 4, 0xFFFFFFFF, 0.0f, "TwoTextures");
    // Uploading to first after that draw must change first only, not whatever texture is bound to
    // the unit left active.
    ASSERT_TRUE(Gpu::UploadTexture(first, c.data()));
    std::vector<uint32_t> readFirst(16), readSecond(16);
    // Reading second before first checks that each read picks its own texture rather than the last
    // one touched.
    ASSERT_TRUE(Gpu::ReadTexture(second, readSecond.data()));
    ASSERT_TRUE(Gpu::ReadTexture(first, readFirst.data()));
    // Every texel of each upload is the same, so index 5 stands for the whole texture.
    EXPECT_EQ(readFirst[5], 0xFF778899u);
    EXPECT_EQ(readSecond[5], 0xFF445566u);
    // Unbinds both textures from the effect before they are released.
    effect->SetTexture("g_Texture", static_cast<Gpu::Texture*>(nullptr));
    effect->SetTexture("g_Texture2", static_cast<Gpu::Texture*>(nullptr));
    Gpu::ReleaseTexture(first);
    Gpu::ReleaseTexture(second);
}

// Checks how single-channel and four-channel float textures are sampled, one texel each.
TEST_F(GpuConventions, FloatFormatsReadAsDirect3DDoes) {
    // R32F samples as (r, 1, 1, 1); A32B32G32R32F holds R, G, B, A in that order.
    Gpu::Texture* r32 = Gpu::CreateTexture(1, 1, 1, Gpu::kFormatR32F, false);
    Gpu::Texture* rgba = Gpu::CreateTexture(1, 1, 1, Gpu::kFormatA32B32G32R32F, false);
    unsigned pitch;
    float* f = reinterpret_cast<float*>(Gpu::LockTexture(r32, &pitch));
    // One 4-byte float per texel in a 1-wide R32F texture.
    EXPECT_EQ(pitch, 4u);
    f[0] = 0.5f;
    Gpu::UnlockTexture(r32);
    f = reinterpret_cast<float*>(Gpu::LockTexture(rgba, &pitch));
    // Four floats per texel give a 16-byte row.
    EXPECT_EQ(pitch, 16u);
    f[0] = 0.2f, f[1] = 0.4f, f[2] = 0.6f, f[3] = 1.0f;
    Gpu::UnlockTexture(rgba);

    effect->SetTexture("g_Texture", r32);
    // Covers pixels 0 and 1 of row 0; the 1 x 1 clamped texture gives every covered pixel the same
    // texel. The next rectangle covers pixels 1 and 2, so pixel 1 ends up showing rgba.
    Rect(-0.5f, -0.5f, 1.5f, 0.5f, 0xFFFFFFFF, 0, "Texture");
    effect->SetTexture("g_Texture", rgba);
    Rect(0.5f, -0.5f, 2.5f, 0.5f, 0xFFFFFFFF, 0, "Texture");
    Image image = GpuFixture::ReadTarget();
    // 0.5 times 255 is 127.5, so 128 within one step.
    EXPECT_NEAR(GpuFixture::Red(image.At(0, 0)), 128, 1);
    // The mask keeps alpha, green and blue, which R32F must read as 1, giving 0xFF00FFFF.
    EXPECT_EQ(image.At(0, 0) & 0xFF00FFFF, 0xFF00FFFFu);
    // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
    EXPECT_NEAR(GpuFixture::Red(image.At(1, 0)), 51, 1);
    EXPECT_NEAR(GpuFixture::Green(image.At(1, 0)), 102, 1);
    EXPECT_NEAR(GpuFixture::Blue(image.At(1, 0)), 153, 1);
    Gpu::ReleaseTexture(r32);
    Gpu::ReleaseTexture(rgba);
}

// Checks that an R32F render target stores 1.75 without clamping to 1, and that a vertex shader
// can then sample that value.
TEST_F(GpuConventions, FloatTargetsKeepValuesAboveOneForTheVertexStageToRead) {
    Gpu::Texture* slice = Gpu::CreateTexture(32, 32, 1, Gpu::kFormatR32F, true);
    ASSERT_NE(slice, nullptr);
    Gpu::Surface* s = Gpu::GetSurfaceLevel(slice);
    Gpu::SetRenderTarget(s);
    // PS_Constant writes g_Direction as the colour, so every pixel gets red 1.75.
    effect->SetVector("g_Direction", Vector4(1.75f, 0, 0, 0));
    Rect(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF, 0, "Constant");
    // ReadRenderTargetFloats fills four floats per pixel, so pixel (x, y) starts at (y * 32 + x) *
    // 4 and its first float is red.
    std::vector<float> stored(32 * 32 * 4);
    Gpu::ReadRenderTargetFloats(stored.data());  // read back unclamped
    EXPECT_EQ(stored[0], 1.75f);
    // Pixel (31, 31), the last of the target, checks that the rectangle covered it all.
    EXPECT_EQ(stored[(31 * 32 + 31) * 4], 1.75f);
    // The fixture's target is bound again before slice is sampled in the next draw.
    Gpu::SetRenderTarget(surface);
    // The vertex stage reads (1.75, 1, 1, 1) and halves it.
    effect->SetTexture("g_Texture", slice);
    effect->SetMatrix("g_Matrix", MatrixOrthoOffCenterRH(0, kWidth, kHeight, 0, 0, 1));
    // Colour 0 and texture coordinate (0.5, 0.5), the centre of the 32 x 32 slice; every vertex
    // fetches the same texel.
    const MVertex v[4] = {
        {0, 0, 0, 0, 0.5f, 0.5f}, {4, 0, 0, 0, 0.5f, 0.5f}, {0, 4, 0, 0, 0.5f, 0.5f}, {4, 4, 0, 0, 0.5f, 0.5f}};
    Draw("Fetch", Gpu::kTriangleStrip, 2, v, kDeclPosColourTex, sizeof(MVertex));
    // Pixel (1, 1) is inside the quad from 0 to 4.
    uint32_t p = GpuFixture::ReadTarget().At(1, 1);
    // Half of 1.75 is 0.875, and 0.875 times 255 is 223.125, so 223.
    EXPECT_EQ(GpuFixture::Red(p), 223);  // 0.875
    // Green reads as 1, halved to 0.5, which is 127.5 and rounds to 128.
    EXPECT_EQ(GpuFixture::Green(p), 128);
    Gpu::Release(s);
    Gpu::ReleaseTexture(slice);
}

// Culling must judge winding as it appears on screen, for pre-transformed and shader-transformed
// triangles alike; the orthographic matrix flips y, so the two paths reach the screen by different
// routes.
TEST_F(GpuConventions, CullingJudgesWindingAsSeenOnScreen) {
    // Top-left, top-right, bottom-left runs clockwise on a screen whose y
    // grows downwards.
    struct Case {
        uint32_t cull;
        bool clockwise;
        bool drawn;
    };
    // kCullCW drops clockwise triangles and kCullCCW drops counter-clockwise ones; kCullNone keeps
    // both.
    const Case cases[] = {
        {Gpu::kCullNone, true, true}, {Gpu::kCullNone, false, true}, {Gpu::kCullCW, true, false},
        {Gpu::kCullCW, false, true},  {Gpu::kCullCCW, true, true},   {Gpu::kCullCCW, false, false},
    };
    // Same y-flipping pixel mapping as in the first test.
    effect->SetMatrix("g_Matrix", MatrixOrthoOffCenterRH(0, kWidth, kHeight, 0, 0, 1));
    for (const Case& c : cases) {
        for (bool shaded : {false, true}) {
            Gpu::Clear(Gpu::kClearTarget, 0xFF000000, 1.0f);
            Gpu::SetRenderState(Gpu::kRsCullMode, c.cull);
            // Clockwise uses vertices (0, 0), (40, 0), (0, 30); counter-clockwise swaps the last
            // two, so the triangle covers the same pixels and only its winding differs.
            float bx = c.clockwise ? 40.0f : 0.0f, by = c.clockwise ? 0.0f : 30.0f;
            float cx = c.clockwise ? 0.0f : 40.0f, cy = c.clockwise ? 30.0f : 0.0f;
            if (shaded) {
                const MVertex v[3] = {
                    {0, 0, 0, 0xFF00FF00, 0, 0}, {bx, by, 0, 0xFF00FF00, 0, 0}, {cx, cy, 0, 0xFF00FF00, 0, 0}};
                Draw("Matrix", Gpu::kTriangleList, 1, v, kDeclPosColourTex, sizeof(MVertex));
            } else {
                const TVertex v[3] = {
                    {0, 0, 0, 1, 0xFF00FF00, 0, 0}, {bx, by, 0, 1, 0xFF00FF00, 0, 0}, {cx, cy, 0, 1, 0xFF00FF00, 0, 0}};
                Draw("Colour", Gpu::kTriangleList, 1, v, kDeclScreenColourTex, sizeof(TVertex));
            }
            // Pixel (5, 5) lies inside both triangles, so green there means drawn.
            EXPECT_EQ(GpuFixture::ReadTarget().At(5, 5) == 0xFF00FF00u, c.drawn)
                << "cull " << c.cull << (c.clockwise ? " clockwise" : " counter-clockwise")
                << (shaded ? " shaded" : " pre-transformed");
        }
    }
}

// Alpha is compared as an 8-bit value against the reference: with LESS and reference 128, alpha
// 127 passes and 128 fails.
TEST_F(GpuConventions, AlphaTestComparesAgainstTheReference) {
    struct Case {
        // alpha is placed in the top byte of a magenta vertex colour by Rect.
        uint32_t func, ref, alpha;
        bool drawn;
    };
    const Case cases[] = {
        {Gpu::kCmpGreaterEqual, 1, 0, false}, {Gpu::kCmpGreaterEqual, 1, 1, true}, {Gpu::kCmpGreater, 0, 0, false},
        {Gpu::kCmpGreater, 0, 1, true},       {Gpu::kCmpLess, 128, 127, true},     {Gpu::kCmpLess, 128, 128, false},
        {Gpu::kCmpEqual, 77, 77, true},       {Gpu::kCmpNever, 0, 255, false},
    };
    // Enabled once; only the function and reference change per case.
    Gpu::SetRenderState(Gpu::kRsAlphaTestEnable, 1);
    for (const Case& c : cases) {
        Gpu::Clear(Gpu::kClearTarget, 0xFF000000, 1.0f);
        Gpu::SetRenderState(Gpu::kRsAlphaFunc, c.func);
        Gpu::SetRenderState(Gpu::kRsAlphaRef, c.ref);
        // Anything other than the black clear colour at (3, 3) counts as drawn.
        Rect(0, 0, 8, 8, c.alpha << 24 | 0x00FF00FF);
        EXPECT_EQ(GpuFixture::ReadTarget().At(3, 3) != 0xFF000000u, c.drawn)
            << "func " << c.func << " ref " << c.ref << " alpha " << c.alpha;
    }
    // Off: everything is drawn.
    Gpu::SetRenderState(Gpu::kRsAlphaTestEnable, 0);
    // With the test off, even NEVER must not drop pixels.
    Gpu::SetRenderState(Gpu::kRsAlphaFunc, Gpu::kCmpNever);
    Rect(0, 0, 8, 8, 0x00FF00FF);
    // Blending is off, so the pixel takes the vertex colour exactly, alpha 0 included.
    EXPECT_EQ(GpuFixture::ReadTarget().At(3, 3), 0x00FF00FFu);
}

// The layer leaves the test out of draws where dropping alpha 0 cannot show
// (source-alpha blending into an 8-bit target, no depth written). Where it
// can, it must still drop: a blended pixel of alpha 0 writes no depth, and
// on a float target a faint alpha under half a step is dropped, not blended.
TEST_F(GpuConventions, AlphaTestUnderBlendingDropsWhereDroppingShows) {
    // Test drops alpha below 1 out of 255, under source-alpha blending, the case where skipping
    // the test would mostly look the same.
    Gpu::SetRenderState(Gpu::kRsAlphaTestEnable, 1);
    Gpu::SetRenderState(Gpu::kRsAlphaFunc, Gpu::kCmpGreaterEqual);
    Gpu::SetRenderState(Gpu::kRsAlphaRef, 1);
    Gpu::SetRenderState(Gpu::kRsAlphaBlendEnable, 1);
    Gpu::SetRenderState(Gpu::kRsSrcBlend, Gpu::kBlendSrcAlpha);
    Gpu::SetRenderState(Gpu::kRsDestBlend, Gpu::kBlendInvSrcAlpha);

    // 8-bit, no depth: alpha 0 leaves colour and alpha as they were.
    Gpu::Clear(Gpu::kClearTarget, 0x80102030, 1.0f);
    // With factors 0 and 1 a blended alpha-0 pixel would leave 0x80102030 unchanged too, so this
    // checks only the result, not whether it was dropped.
    Rect(0, 0, 8, 8, 0x00FF00FF);
    EXPECT_EQ(GpuFixture::ReadTarget().At(3, 3), 0x80102030u);

    // Depth written: the dropped pixel leaves depth at 1, so a later draw
    // behind where it would have been still shows.
    Gpu::SetRenderState(Gpu::kRsZEnable, 1);
    Gpu::SetRenderState(Gpu::kRsZWriteEnable, 1);
    Gpu::Clear(Gpu::kClearTarget | Gpu::kClearZBuffer, 0xFF000000, 1.0f);
    // At z 0.2 this would put depth 0.2 in front of the next draw if the dropped pixels wrote
    // depth.
    Rect(0, 0, 8, 8, 0x00FF00FF, 0.2f);
    // Z 0.5 passes LESSEQUAL only against the cleared depth of 1, not against 0.2.
    Rect(0, 0, 8, 8, 0xFF00FF00, 0.5f);
    EXPECT_EQ(GpuFixture::ReadTarget().At(3, 3), 0xFF00FF00u) << "a dropped pixel wrote depth";
    // Depth off again so the float-target draw below does not depend on a depth buffer.
    Gpu::SetRenderState(Gpu::kRsZEnable, 0);

    // Float target: alpha 0.001 is 0 as an 8-bit value, so it is dropped.
    Gpu::Texture* floats = Gpu::CreateTexture(8, 8, 1, Gpu::kFormatR32F, true);
    ASSERT_NE(floats, nullptr);
    Gpu::Surface* s = Gpu::GetSurfaceLevel(floats);
    Gpu::SetRenderTarget(s);
    Gpu::Clear(Gpu::kClearTarget, 0x00000000, 1.0f);
    // Blended, red would become 1 times 0.001 plus 0 times 0.999, that is 0.001; the test expects
    // 0, so the pixel must be dropped.
    effect->SetVector("g_Direction", Vector4(1.0f, 1.0f, 1.0f, 0.001f));
    Rect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, 0, "Constant");
    std::vector<float> stored(8 * 8 * 4);
    Gpu::ReadRenderTargetFloats(stored.data());
    // Red of pixel (3, 3) of the 8 x 8 target.
    EXPECT_EQ(stored[(3 * 8 + 3) * 4], 0.0f);
    Gpu::SetRenderTarget(surface);
    Gpu::Release(s);
    Gpu::ReleaseTexture(floats);
}

// Checks source-alpha and additive blending on the 8-bit target.
TEST_F(GpuConventions, BlendingFactors) {
    Gpu::SetRenderState(Gpu::kRsAlphaBlendEnable, 1);
    Gpu::Clear(Gpu::kClearTarget, 0xFF0000FF, 1.0f);
    Gpu::SetRenderState(Gpu::kRsSrcBlend, Gpu::kBlendSrcAlpha);
    Gpu::SetRenderState(Gpu::kRsDestBlend, Gpu::kBlendInvSrcAlpha);
    // Alpha 0x80 is 128/255, about 0.502: red 255 times that gives 128, and the blue background
    // times 1 minus it gives 127.
    Rect(0, 0, 4, 4, 0x80FF0000);
    uint32_t mixed = GpuFixture::ReadTarget().At(1, 1);
    EXPECT_NEAR(GpuFixture::Red(mixed), 128, 1);
    EXPECT_NEAR(GpuFixture::Blue(mixed), 127, 1);
    // ONE and ONE add source to destination.
    Gpu::SetRenderState(Gpu::kRsSrcBlend, Gpu::kBlendOne);
    Gpu::SetRenderState(Gpu::kRsDestBlend, Gpu::kBlendOne);
    Rect(0, 0, 4, 4, 0x00002000);
    // The mask keeps red and green; mixed has green 0, so adding 0x20 there cannot carry into red.
    EXPECT_EQ(GpuFixture::ReadTarget().At(1, 1) & 0x00FFFF00u, (mixed & 0x00FFFF00u) + 0x2000u);
}

// Depth clears and colour clears must each touch only their own buffer, and depth values run from
// 0 to 1.
TEST_F(GpuConventions, DepthRunsZeroToOneAndClearsKeepToTheirBuffer) {
    Gpu::SetRenderState(Gpu::kRsZEnable, 1);
    Gpu::SetRenderState(Gpu::kRsZWriteEnable, 0);  // must not stop a depth clear
    // ClearDepth works with depth writes off, giving depth 0.5 everywhere.
    GraphicsDevice::ClearDepth(0.5f);
    // Colour is still the black from SetUp.
    EXPECT_EQ(GpuFixture::ReadTarget().At(0, 0), 0xFF000000u) << "a depth clear touched colour";
    GraphicsDevice::Clear(0xFF0000FF);    // must not touch depth
    Rect(0, 0, 4, 4, 0xFFFF0000, 0.6f);   // behind 0.5: hidden
    Rect(4, 0, 8, 4, 0xFF00FF00, 0.4f);   // in front: drawn
    Rect(8, 0, 12, 4, 0xFFFFFFFF, 0.5f);  // equal passes LESSEQUAL
    Image image = GpuFixture::ReadTarget();
    // The red rectangle at 0.6 lies behind 0.5, so the blue from the colour clear shows.
    EXPECT_EQ(image.At(1, 1), 0xFF0000FFu);
    EXPECT_EQ(image.At(5, 1), 0xFF00FF00u);
    EXPECT_EQ(image.At(9, 1), 0xFFFFFFFFu);
}

// The scissor limits draws but not clears, and a newly set target brings its own full-size
// rectangle.
TEST_F(GpuConventions, TheScissorLimitsDrawsButNeitherClearsNorANewTarget) {
    // x1 and y1 are one past the last pixel, as insideBox reads them.
    const Gpu::PixelRect box{10, 4, 20, 12};  // pixels 10..19 by rows 4..11
    auto insideBox = [&](int x, int y) { return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1; };
    Gpu::SetScissorRect(box);
    // The rectangle is set but the test is still off, so all 64 x 32 pixels turn red.
    Rect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFFFF0000);  // off: everywhere
    EXPECT_EQ(CountColour(GpuFixture::ReadTarget(), 0xFFFF0000), static_cast<int>(kWidth * kHeight));

    Gpu::SetRenderState(Gpu::kRsScissorTestEnable, 1);
    Gpu::Clear(Gpu::kClearTarget, 0xFF000000, 1.0f);  // a clear ignores it
    EXPECT_EQ(CountColour(GpuFixture::ReadTarget(), 0xFF000000), static_cast<int>(kWidth * kHeight));
    // The ClearRect also uses exclusive ends, so pixels 0..1 by 0..1 turn blue.
    const Gpu::ClearRect corner{0, 0, 2, 2};  // a clear of a rectangle leaves the scissor as it was
    Gpu::Clear(Gpu::kClearTarget, 0xFF0000FF, 1.0f, &corner);
    Rect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFF00FF00);
    Image image = GpuFixture::ReadTarget();
    for (int y = 0; y < static_cast<int>(kHeight); ++y)
        for (int x = 0; x < static_cast<int>(kWidth); ++x) {
            // Box pixels are green; the 2 x 2 corner lies outside the box and keeps its blue;
            // everything else stays black.
            const uint32_t expected = insideBox(x, y) ? 0xFF00FF00u : x < 2 && y < 2 ? 0xFF0000FFu : 0xFF000000u;
            ASSERT_EQ(image.At(x, y), expected) << x << "," << y;
        }

    // Another target brings its whole surface as the rectangle, as on
    // Direct3D 9; it starts cleared in full even while the test is on.
    Gpu::Texture* other = Gpu::CreateTexture(16, 16, 1, Gpu::kFormatA8R8G8B8, true);
    Gpu::Surface* otherSurface = Gpu::GetSurfaceLevel(other);
    Gpu::SetRenderTarget(otherSurface);
    // A fresh target reads as all 0x00000000 before anything is drawn into it.
    EXPECT_EQ(CountColour(GpuFixture::ReadTarget(), 0x00000000), 16 * 16);
    // With the box 10..20 by 4..12 still set, this full draw covers all 256 pixels only if the new
    // target's rectangle replaced it.
    Rect(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
    EXPECT_EQ(CountColour(GpuFixture::ReadTarget(), 0xFFFFFFFF), 16 * 16);
    // Restores the fixture target, and its scissor state, before the test ends.
    Gpu::SetRenderTarget(surface);
    Gpu::SetRenderState(Gpu::kRsScissorTestEnable, 0);
    Gpu::Release(otherSurface);
    Gpu::ReleaseTexture(other);
}

// The copy of a target onto another, moved: pixel for pixel, clipped to the
// target, whatever the scissor says.
TEST_F(GpuConventions, ACopiedSurfaceLandsMovedAndClipped) {
    // Source target of the same size as the fixture's: blue everywhere, one red pixel at (0, 0),
    // one green at (63, 31).
    Gpu::Texture* source = Gpu::CreateTexture(kWidth, kHeight, 1, Gpu::kFormatA8R8G8B8, true);
    Gpu::Surface* from = Gpu::GetSurfaceLevel(source);
    Gpu::SetRenderTarget(from);
    Gpu::Clear(Gpu::kClearTarget, 0xFF0000FF, 1.0f);
    const Gpu::ClearRect first{0, 0, 1, 1}, last{kWidth - 1, kHeight - 1, kWidth, kHeight};
    Gpu::Clear(Gpu::kClearTarget, 0xFFFF0000, 1.0f, &first);  // red top-left, green bottom-right
    Gpu::Clear(Gpu::kClearTarget, 0xFF00FF00, 1.0f, &last);
    // Copies below land on the fixture's target.
    Gpu::SetRenderTarget(surface);

    // For each offset, where the red pixel lands and how many blue pixels land. For offset (1, 1),
    // destination pixels 1..63 by 1..31 receive 63 * 31 source pixels, the red one among them but
    // not the green, so blue is 63 * 31 minus 1.
    const struct {
        int dx, dy;
        int redX, redY;  // where the top-left pixel lands (-1: left out)
        int blue;        // pixels of the source's blue that land
    } cases[] = {
        {0, 0, 0, 0, kWidth * kHeight - 2},
        {1, 1, 1, 1, (kWidth - 1) * (kHeight - 1) - 1},  // the last column and row fall outside
        {-2, 0, -1, -1, (kWidth - 2) * kHeight - 1},     // the first two columns fall outside
        {kWidth, 0, -1, -1, 0},                          // nothing lands
    };
    // A 1 x 1 scissor that the copy must ignore; otherwise at most one pixel could change.
    Gpu::SetScissorRect({0, 0, 1, 1});
    Gpu::SetRenderState(Gpu::kRsScissorTestEnable, 1);
    for (const auto& c : cases) {
        // The clear ignores the scissor too, so each case starts from all black.
        Gpu::Clear(Gpu::kClearTarget, 0xFF000000, 1.0f);
        // Copies from onto the current target moved by (dx, dy), dropping pixels that fall
        // outside.
        Gpu::CopySurface(from, c.dx, c.dy);
        const Image image = GpuFixture::ReadTarget();
        EXPECT_EQ(CountColour(image, 0xFF0000FF), c.blue) << c.dx << "," << c.dy;
        EXPECT_EQ(CountColour(image, 0xFFFF0000), c.redX < 0 ? 0 : 1) << c.dx << "," << c.dy;
        if (c.redX >= 0) {
            EXPECT_EQ(image.At(c.redX, c.redY), 0xFFFF0000u) << c.dx << "," << c.dy;
        }
    }
    // Moved by one, the source's bottom-right pixel falls outside; by none, it lands.
    Gpu::CopySurface(from, 0, 0);
    // Offset 0 keeps the last column and row, so green lands at (63, 31).
    EXPECT_EQ(GpuFixture::ReadTarget().At(kWidth - 1, kHeight - 1), 0xFF00FF00u);
    Gpu::SetRenderState(Gpu::kRsScissorTestEnable, 0);
    Gpu::Release(from);
    Gpu::ReleaseTexture(source);
}

// A pass's ZFunc holds only from BeginPass to End; afterwards the default LESSEQUAL is back.
TEST_F(GpuConventions, APassCanChangeTheDepthComparisonUntilItsEnd) {
    Gpu::SetRenderState(Gpu::kRsZEnable, 1);
    Gpu::SetRenderState(Gpu::kRsZWriteEnable, 0);
    GraphicsDevice::ClearDepth(0.5f);
    EXPECT_EQ(Gpu::GetRenderState(Gpu::kRsZFunc), Gpu::kCmpLessEqual);  // the default
    // 0.6 is greater than the cleared 0.5, so red is drawn under GREATER.
    Rect(0, 0, 4, 4, 0xFFFF0000, 0.6f, "Greater");                      // farther passes GREATER
    // 0.4 is not greater than 0.5, so this pixel stays black.
    Rect(4, 0, 8, 4, 0xFF00FF00, 0.4f, "Greater");                      // nearer fails it
    EXPECT_EQ(Gpu::GetRenderState(Gpu::kRsZFunc), Gpu::kCmpLessEqual);  // back after End
    // Under LESSEQUAL 0.4 passes against 0.5.
    Rect(8, 0, 12, 4, 0xFFFFFFFF, 0.4f);                                // and LESSEQUAL works again
    Image image = GpuFixture::ReadTarget();
    EXPECT_EQ(image.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(image.At(5, 1), 0xFF000000u);
    EXPECT_EQ(image.At(9, 1), 0xFFFFFFFFu);
}

// PS_Depth writes g_Depth, 0.3 by default, as depth in place of the vertex z.
TEST_F(GpuConventions, PixelStageWritesDepth) {
    Gpu::SetRenderState(Gpu::kRsZEnable, 1);
    Gpu::SetRenderState(Gpu::kRsZWriteEnable, 1);
    Rect(0, 0, 8, 8, 0xFFFF0000, 0.9f, "Depth");  // stores 0.3, not 0.9
    // Depth 0.5 fails LESSEQUAL against the stored 0.3, so the red stays.
    Rect(0, 0, 8, 8, 0xFF00FF00, 0.5f);           // 0.5 is behind 0.3
    // 0.2 passes against 0.3 over the left half, pixels 0..3.
    Rect(0, 0, 4, 8, 0xFF0000FF, 0.2f);
    Image image = GpuFixture::ReadTarget();
    EXPECT_EQ(image.At(6, 3), 0xFFFF0000u);
    EXPECT_EQ(image.At(2, 3), 0xFF0000FFu);
}

// A target larger than the window must still get depth testing at every pixel, tested near its far
// corner.
TEST_F(GpuConventions, EveryTargetDrawsWithDepthWhateverItsSize) {
    // Larger than the 1280 x 720 window.
    Gpu::Texture* big = Gpu::CreateTexture(2048, 1024, 1, Gpu::kFormatA8R8G8B8, true);
    Gpu::Surface* s = Gpu::GetSurfaceLevel(big);
    Gpu::SetRenderTarget(s);
    Gpu::Clear(Gpu::kClearTarget | Gpu::kClearZBuffer, 0xFF000000, 1.0f);
    Gpu::SetRenderState(Gpu::kRsZEnable, 1);
    Gpu::SetRenderState(Gpu::kRsZWriteEnable, 1);
    Rect(1500, 900, 1510, 910, 0xFFFF0000, 0.2f);
    // Green at 0.7 lies behind red at 0.2, so red survives at (1505, 905) only if depth was tested
    // there.
    Rect(1500, 900, 1510, 910, 0xFF00FF00, 0.7f);
    EXPECT_EQ(GpuFixture::ReadTarget().At(1505, 905), 0xFFFF0000u);
    Gpu::SetRenderTarget(surface);
    Gpu::Release(s);
    Gpu::ReleaseTexture(big);
}

// VS_Matrix sets the point size to 4 and PS_PointCoord writes the sprite coordinate as red and
// green.
TEST_F(GpuConventions, PointSpritesAreSizedByTheVertexStageWithTheirOriginTopLeft) {
    effect->SetMatrix("g_Matrix", MatrixOrthoOffCenterRH(0, kWidth, kHeight, 0, 0, 1));
    const MVertex point = {10, 10, 0, 0xFFFFFFFF, 0, 0};
    // Alpha 0 in the background makes any sprite pixel, which has alpha 1, stand out.
    Gpu::Clear(Gpu::kClearTarget, 0x00000000, 1.0f);
    Gpu::SetRenderState(Gpu::kRsPointSpriteEnable, 1);
    // One point at (10, 10) in pixel units.
    Draw("Points", Gpu::kPointList, 1, &point, kDeclPosColourTex, sizeof(MVertex));
    Image image = GpuFixture::ReadTarget();
    // A 4-pixel sprite centred on pixel 10 covers pixels 8..11.
    for (int y = 6; y < 14; ++y) {
        for (int x = 6; x < 14; ++x) {
            bool inside = x >= 8 && x <= 11 && y >= 8 && y <= 11;
            // Only the 4 x 4 block 8..11 may be opaque.
            EXPECT_EQ(GpuFixture::Alpha(image.At(x, y)) == 255, inside) << x << "," << y;
        }
    }
    // Sprite coordinates run from (0, 0) at the top-left corner; pixel
    // centres sit at 0, 1/4, 2/4 and 3/4 of the sprite.
    EXPECT_EQ(image.At(8, 8), 0xFF000000u);
    // Pixel 11 is the fourth column, at 3/4: 0.75 times 255 is 191.25, so 191.
    EXPECT_NEAR(GpuFixture::Red(image.At(11, 8)), 191, 1);
    EXPECT_EQ(GpuFixture::Green(image.At(11, 8)), 0);
    // Top-left origin: the left column has x 0 and the bottom row has y at 3/4.
    EXPECT_EQ(GpuFixture::Red(image.At(8, 11)), 0);
    EXPECT_NEAR(GpuFixture::Green(image.At(8, 11)), 191, 1);
}

// Faces are passed in the order +x, -x, +y, -y, +z, -z, and row 0 of each face's data must be its
// top row.
TEST_F(GpuConventions, CubeMapFacesKeepTheirOrderAndTopRow) {
    constexpr unsigned kSize = 4;
    // Six faces of 4 x 4 texels, row-major.
    uint32_t faces[6][kSize * kSize];
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    const uint32_t* pointers[6];
    for (int f = 0; f < 6; ++f) {
        // Row 0 of each face, texels 0..3, is white; the rest take the face's colour.
        for (unsigned i = 0; i < kSize * kSize; ++i) faces[f][i] = i < kSize ? 0xFFFFFFFF : colours[f];
        pointers[f] = faces[f];
    }
    // The six pointers are read in the face order the cases below check.
    Gpu::CubeTexture* cube = Gpu::CreateCubeTexture(kSize, pointers);
    ASSERT_NE(cube, nullptr);
    effect->SetTexture("g_Cube", cube);
    // Each axis picks its face; towards +y on a side face is its top row.
    struct Case {
        Vector4 direction;
        uint32_t expected;
    };
    // A direction's largest component picks the face: (1, 0.1, 0.1) reads +x, colours[0]. The last
    // two lean 0.95 towards +y on the +x and -z faces, which lands in row 0 of four, the white
    // one.
    const Case cases[] = {
        {{1, 0.1f, 0.1f, 0}, colours[0]},  {{-1, 0.1f, 0.1f, 0}, colours[1]}, {{0.1f, 1, 0.1f, 0}, colours[2]},
        {{0.1f, -1, 0.1f, 0}, colours[3]}, {{0.1f, 0.1f, 1, 0}, colours[4]},  {{0.1f, 0.1f, -1, 0}, colours[5]},
        {{1, 0.95f, 0, 0}, 0xFFFFFFFF},    {{0, 0.95f, -1, 0}, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        effect->SetVector("g_Direction", c.direction);
        // PS_Cube samples with the constant g_Direction, so every pixel of the rectangle gets the
        // same texel.
        Rect(0, 0, 2, 2, 0xFFFFFFFF, 0, "Cube");
        Image image = GpuFixture::ReadTarget();
        EXPECT_EQ(image.At(0, 0), c.expected) << c.direction.x << "," << c.direction.y << "," << c.direction.z;
    }
    Gpu::ReleaseCubeTexture(cube);
}

// Indices address the vertex array from its start, and the first two counts name which vertices
// are handed over.
TEST_F(GpuConventions, IndexedDrawsAddressTheVerticesHandedOver) {
    // The quad's vertices are 4..7; 0..3 are never sent.
    TVertex v[8] = {};
    const TVertex quad[4] = {{0, 0, 0, 1, 0xFF00FF00, 0, 0},
                             {8, 0, 0, 1, 0xFF00FF00, 0, 0},
                             {0, 8, 0, 1, 0xFF00FF00, 0, 0},
                             {8, 8, 0, 1, 0xFF00FF00, 0, 0}};
    // Places the green quad at indices 4..7.
    std::memcpy(&v[4], quad, sizeof quad);
    const uint16_t indices[6] = {4, 5, 6, 6, 5, 7};
    // Begin and BeginPass are called by hand because Draw only issues non-indexed draws.
    effect->SetTechnique("Colour");
    Gpu::SetVertexDeclaration(GraphicsDevice::GetVertexDeclaration(kDeclScreenColourTex));
    effect->Begin();
    effect->BeginPass(0);
    // Minimum index 4 and 4 vertices name vertices 4..7; 2 triangles from six 16-bit indices cover
    // the 8 x 8 square, 64 pixels.
    Gpu::DrawIndexedPrimitiveUP(Gpu::kTriangleList, 4, 4, 2, indices, v, sizeof(TVertex));
    // An index outside the vertices handed over draws nothing.
    const uint16_t stray[3] = {4, 5, 9};
    const TVertex red[8] = {
        {0, 10, 0, 1, 0xFFFF0000, 0, 0}, {8, 10, 0, 1, 0xFFFF0000, 0, 0}, {0, 18, 0, 1, 0xFFFF0000, 0, 0}};
    // No red pixel may appear from this triangle.
    Gpu::DrawIndexedPrimitiveUP(Gpu::kTriangleList, 4, 4, 1, stray, red, sizeof(TVertex));
    effect->EndPass();
    effect->End();
    Image image = GpuFixture::ReadTarget();
    // Exactly the 64 pixels of the 8 x 8 quad turn green.
    EXPECT_EQ(CountColour(image, 0xFF00FF00), 64);
    EXPECT_EQ(CountColour(image, 0xFFFF0000), 0);
}

// The NoDepth pass turns depth off and culling to none while it runs, and End restores the states
// set before it.
TEST_F(GpuConventions, PassStatesHoldUntilEndAndAnnotationsAreRead) {
    Gpu::SetRenderState(Gpu::kRsZEnable, 1);
    // Cull mode CW is set first so the pass's NONE and its undoing can both be seen.
    Gpu::SetRenderState(Gpu::kRsCullMode, Gpu::kCullCW);
    ASSERT_TRUE(effect->SetTechnique("NoDepth"));
    // A failed lookup must not be taken for a successful one; ASSERT above checks the real name.
    EXPECT_FALSE(effect->SetTechnique("NoSuchTechnique"));
    float scale = 0;
    EXPECT_TRUE(effect->GetPassAnnotation(0, "fScaleX", &scale));
    EXPECT_EQ(scale, 0.25f);
    // An annotation name the pass does not declare returns false.
    EXPECT_FALSE(effect->GetPassAnnotation(0, "fScaleY", &scale));
    // The technique has only pass 0, so pass 1 has no annotations.
    EXPECT_FALSE(effect->GetPassAnnotation(1, "fScaleX", &scale));
    // Begin returns the technique's pass count, one here.
    EXPECT_EQ(effect->Begin(), 1u);
    effect->BeginPass(0);
    EXPECT_EQ(Gpu::GetRenderState(Gpu::kRsZEnable), 0u);
    EXPECT_EQ(Gpu::GetRenderState(Gpu::kRsCullMode), Gpu::kCullNone);
    effect->EndPass();
    effect->End();
    // After End, depth and culling are back to the values set before Begin.
    EXPECT_EQ(Gpu::GetRenderState(Gpu::kRsZEnable), 1u);
    EXPECT_EQ(Gpu::GetRenderState(Gpu::kRsCullMode), Gpu::kCullCW);
}

// A render target held only by being bound stays usable until replaced; non-target textures give
// no surface, targets cannot be locked, and null is not accepted as target.
TEST_F(GpuConventions, RenderTargetsFollowDirect3DReferenceRules) {
    // A texture released while it is render target 0 lives on until another
    // target replaces it.
    Gpu::Texture* t = Gpu::CreateTexture(16, 16, 1, Gpu::kFormatA8R8G8B8, true);
    Gpu::Surface* s = Gpu::GetSurfaceLevel(t);
    Gpu::SetRenderTarget(s);
    Gpu::Release(s);
    // Both references the test held are given up while s is still render target 0.
    Gpu::ReleaseTexture(t);
    Gpu::Clear(Gpu::kClearTarget, 0xFF123456, 1.0f);
    // The clear still reaches the released texture, shown at its last pixel (15, 15).
    EXPECT_EQ(GpuFixture::ReadTarget().At(15, 15), 0xFF123456u);
    Gpu::Surface* current = Gpu::GetRenderTarget();
    // The same surface pointer comes back; the test releases this reference at once.
    EXPECT_EQ(current, s);
    Gpu::Release(current);
    // Replacing s is the point after which it may be freed.
    Gpu::SetRenderTarget(surface);
    // Not render targets: no surface, no drawing into them; render targets cannot be locked.
    Gpu::Texture* managed = Gpu::CreateTexture(16, 16, 0, Gpu::kFormatA8R8G8B8, false);
    EXPECT_EQ(Gpu::GetSurfaceLevel(managed), nullptr);
    // A null pitch pointer is passed since the call must fail anyway.
    EXPECT_EQ(Gpu::LockTexture(target, nullptr), nullptr);
    Gpu::SetRenderTarget(nullptr);  // refused
    current = Gpu::GetRenderTarget();
    // The refused null left the fixture's surface bound.
    EXPECT_EQ(current, surface);
    Gpu::Release(current);
    Gpu::ReleaseTexture(managed);
    // Zero width gives no texture.
    EXPECT_EQ(Gpu::CreateTexture(0, 16, 1, Gpu::kFormatA8R8G8B8, false), nullptr);
}

// Each broken effect must give null and write exactly one stderr line that names the file and the
// error.
TEST(GpuEffects, AFileThatFailsGivesNullAndOneLineNamingIt) {
    ASSERT_TRUE(GpuFixture::Start());
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each expected text is a fragment of the message; for the GLSL error it is the line number 3
    // within the effect file.
    const Case cases[] = {
        // GLSL error: the compiler's message with the file's line number.
        {"float g_x;\npixelshader P {\n void main() { o_Colour = vec4(g_x) + undefined_name; }\n}\n"
         "technique T { pass p0 { VertexShader = null; PixelShader = P; } }",
         "3"},
        // Declarative error.
        {"float g_x\ntechnique T { }", "line 2"},
        {"pixelshader P { void main() { o_Colour = vec4(1.0); } }\n"
         "technique T { pass p0 { VertexShader = null; PixelShader = Q; } }",
         "'Q'"},
        {"pixelshader P { void main() { o_Colour = vec4(1.0); }", "closing"},
        {"", "no technique"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        Gpu::Effect* effect = Gpu::CreateEffect(c.text, std::strlen(c.text), "Data\\Shaders\\Broken.fx");
        // Every byte written to stderr during CreateEffect is captured, so a second line of any
        // kind fails the count below.
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(effect, nullptr) << c.text;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("Data\\Shaders\\Broken.fx"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
    // A missing resource is also one line, and a null effect is harmless to release.
    testing::internal::CaptureStderr();
    // Resource number 99999 is not present, and its failure is also one line.
    EXPECT_EQ(GraphicsDevice::CreateEffectFromResource(99999, "Data\\Shaders\\Missing.fx"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Must not crash.
    Gpu::ReleaseEffect(nullptr);
}

// Setting an undeclared parameter or texture, or selecting an unknown technique, writes one line
// naming the file, once per name, and leaves the effect working.
TEST(GpuEffects, ANameTheFileDoesNotDeclareIsSaidOnceAndChangesNothing) {
    ASSERT_TRUE(GpuFixture::Start());
    const char text[] =
        "float g_Known = 0.5;\ntexture g_Map;\npixelshader P { void main() { o_Colour = vec4(g_Known); } }\n"
        "technique T { pass p0 { VertexShader = null; PixelShader = P; } }";
    Gpu::Effect* effect = Gpu::CreateEffect(text, std::strlen(text), "Data\\Shaders\\Typo.fx");
    ASSERT_NE(effect, nullptr);
    struct Case {
        const char* what;
        std::function<void()> call;
        int lines;
    };
    // "the same again" uses SetVector where the first used SetFloat, so the one-line-per-name rule
    // holds across setters; HasParameter only asks and writes nothing.
    const Case cases[] = {
        {"a declared parameter", [&] { effect->SetFloat("g_Known", 1.0f); }, 0},
        {"a declared texture", [&] { effect->SetTexture("g_Map", static_cast<Gpu::Texture*>(nullptr)); }, 0},
        {"a misspelt parameter", [&] { effect->SetFloat("g_Knwon", 1.0f); }, 1},
        {"the same again", [&] { effect->SetVector("g_Knwon", Vector4(1, 1, 1, 1)); }, 0},
        {"a misspelt texture", [&] { effect->SetTexture("g_Mpa", static_cast<Gpu::Texture*>(nullptr)); }, 1},
        {"a missing technique", [&] { EXPECT_FALSE(effect->SetTechnique("TechMissing")); }, 1},
        {"asking is not setting", [&] { EXPECT_FALSE(effect->HasParameter("g_Other")); }, 0},
    };
    for (const Case& c : cases) {
        // Labels each failure with the case's description.
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        c.call();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.lines) << err;
        if (c.lines) {
            EXPECT_NE(err.find("Data\\Shaders\\Typo.fx"), std::string::npos) << err;
        }
    }
    // The misspelt sets must not have removed or renamed the declared parameter.
    EXPECT_TRUE(effect->HasParameter("g_Known"));
    Gpu::ReleaseEffect(effect);
}
