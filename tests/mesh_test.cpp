// A mesh drawn subset by subset through the GPU layer.
#include <gtest/gtest.h>

#include "assets/mesh.h"
#include "core/maths.h"
#include "platform/gpu.h"
#include "render/graphics_device.h"
#include "tests/gpu_fixture.h"
#include "tests/x_fixtures.h"

namespace {

// Declaration 9 in, one colour out.
const char kMeshEffect[] = R"fx(
float4x4 g_Matrix;
float4   g_Colour;
vertexshader VS_Mesh {
    void main() {
        gl_Position = g_Matrix * in_Position;
        v_Colour = g_Colour + vec4(in_Normal * 0.0, 0.0) + vec4(in_TexCoord0 * 0.0, 0.0, 0.0);
    }
}
pixelshader PS_Colour { void main() { o_Colour = v_Colour; } }
technique Mesh { pass p0 { VertexShader = VS_Mesh; PixelShader = PS_Colour; } }
)fx";

}  // namespace

// A compressed binary X fixture with two materials is drawn subset by subset onto a 32x32 target,
// subset 0 in green and subset 1 in red. Counts of exactly green or red pixels then show that each
// subset covers only its own triangles.
TEST(Mesh, EachSubsetDrawsItsOwnTriangles) {
    ASSERT_TRUE(GpuFixture::Start());
    std::vector<uint8_t> file = CompressX(MakeXBinary());
    Mesh* mesh = Mesh::FromMemory(file.data(), file.size(), "fixture");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->materialCount, 2u);

    Gpu::Surface* previous = Gpu::GetRenderTarget();
    Gpu::Texture* target = Gpu::CreateTexture(32, 32, 1, Gpu::kFormatA8R8G8B8, true);
    Gpu::Surface* surface = Gpu::GetSurfaceLevel(target);
    Gpu::SetRenderTarget(surface);
    Gpu::Clear(Gpu::kClearTarget | Gpu::kClearZBuffer, 0xFF000000, 1.0f);
    // Depth test, blending and culling are all off, so every covered pixel takes its subset's
    // colour exactly, whatever the draw order or winding.
    Gpu::SetRenderState(Gpu::kRsZEnable, 0);
    Gpu::SetRenderState(Gpu::kRsAlphaBlendEnable, 0);
    Gpu::SetRenderState(Gpu::kRsCullMode, Gpu::kCullNone);
    Gpu::Effect* effect = Gpu::CreateEffect(kMeshEffect, sizeof kMeshEffect - 1, "mesh test effect");
    ASSERT_NE(effect, nullptr);

    // x and y from 0..8 onto the target, 4 pixels per unit; z to 0.5.
    // y grows upwards in clip space and downwards on the target.
    const Matrix m(0.25f, 0, 0, 0, 0, -0.25f, 0, 0, 0, 0, 0, 0, -1.0f, 1.0f, 0.5f, 1.0f);
    // As an example, x = 2 units maps to clip x 0.25 * 2 - 1 = -0.5, which is pixel 8 on the
    // 32-pixel target: 4 pixels per unit.
    ASSERT_TRUE(effect->SetTechnique("Mesh"));
    effect->SetMatrix("g_Matrix", m);
    // The declaration has to feed in_Position, in_Normal and in_TexCoord0. The shader multiplies
    // the last two by zero, so they are used but never change the colour.
    Gpu::SetVertexDeclaration(GraphicsDevice::GetVertexDeclaration(kDeclPosNormalTex));
    const Vector4 colours[2] = {Vector4(0, 1, 0, 1), Vector4(1, 0, 0, 1)};
    effect->Begin();
    // g_Colour is set before each subset's pass, so subset s is drawn in colours[s].
    for (unsigned s = 0; s < mesh->materialCount; ++s) {
        effect->SetVector("g_Colour", colours[s]);
        effect->BeginPass(0);
        mesh->DrawSubset(s);
        effect->EndPass();
    }
    effect->End();

    GpuFixture::Image image = GpuFixture::ReadTarget();
    // The quad (0..2 x 0..3 units) is green; the triangle at (5, 0), (6, 0), (5, 1) red.
    int green = 0, red = 0;
    for (uint32_t p : image.pixels) {
        green += p == 0xFF00FF00u;
        red += p == 0xFFFF0000u;
    }
    // The quad spans 2 x 3 units, which is 8 x 12 pixels, all green. The triangle covers half a
    // square unit, which is 8 pixels; rasterisation at its edges can give 6 to 10.
    EXPECT_EQ(green, 8 * 12);
    EXPECT_GE(red, 6);
    EXPECT_LE(red, 10);
    // Pixel (4, 4) is unit (1, 1), inside the quad. Pixel (21, 1) is unit (5.25, 0.25), inside the
    // triangle. Pixel (12, 4) is unit (3, 1), between the two shapes, so it keeps the black clear
    // colour.
    EXPECT_EQ(image.At(4, 4), 0xFF00FF00u);
    EXPECT_EQ(image.At(21, 1), 0xFFFF0000u);
    EXPECT_EQ(image.At(12, 4), 0xFF000000u);

    // The previous render target is put back before the test's effect, surface, texture and mesh
    // are released.
    Gpu::SetRenderTarget(previous);
    Gpu::Release(previous);
    Gpu::ReleaseEffect(effect);
    Gpu::Release(surface);
    Gpu::ReleaseTexture(target);
    delete mesh;
}
