#include "effects/voxel_cloud.h"

#include <algorithm>
#include <cmath>

#include "assets/catalogue.h"
#include "assets/cube_texture.h"
#include "assets/resource_ids.h"
#include "assets/texture.h"
#include "core/camera.h"
#include "core/random.h"
#include "effects/show_state.h"
#include "effects/voxel_resources.h"
#include "platform/gpu.h"
#include "platform/shortcuts.h"
#include "render/graphics_device.h"
#include "render/post_process.h"
#include "render/renderer_2d.h"
#include "render/screen_overlay.h"

namespace {

const Vector3 kTarget(0.0f, 0.586598f, 0.0f);  // where every shot looks
const Vector3 kUp(0.0f, 1.0f, 0.0f);

// A random point of the cube -1..1 outside the unit sphere, so the camera
// never starts inside the cluster.
Vector3 RandomPointOutsideUnitSphere(EffectRandom& random) {
    for (;;) {
        const float x = random.RandomRange(-1.0f, 1.0f);
        const float y = random.RandomRange(-1.0f, 1.0f);
        const float z = random.RandomRange(-1.0f, 1.0f);
        if (x * x + y * y + z * z > 1.0f) return Vector3(x, y, z);
    }
}

// The sprites' target, half the scene target's size; made again when that
// size changes. Null without a scene target: the sprites then go where the
// chain puts a scene.
Texture* SpriteTarget(VoxelResources& r) {
    const Texture* scene = PostProcessChain::SceneTarget();
    if (!scene) return nullptr;
    const unsigned w = std::max(1u, scene->width / 2), h = std::max(1u, scene->height / 2);
    if (!r.spriteTarget || r.spriteTarget->width != w || r.spriteTarget->height != h) {
        DeleteTexture(r.spriteTarget);
        r.spriteTarget = Texture::CreateRenderTarget(w, h, Gpu::kFormatA8R8G8B8);
    }
    return r.spriteTarget;
}

}  // namespace

uint8_t VoxelShortFade(float timeLeft, float duration) { return EdgeFade(timeLeft, duration, 0.5f); }

uint8_t VoxelLongFade(float timeLeft, float duration) { return EdgeFade(timeLeft, duration, 4.0f); }

void ComputeVoxelBalls(float time, Vector3* balls) {
    const float t = time * 8.0f;
    for (int i = 0; i < kVoxelBalls; ++i) {
        // Odd balls run a quarter turn behind the even ones.
        const float a = t + (i % 2 ? kPi * 0.5f : 0.0f) + 0.25f * static_cast<float>(i);
        const Vector3 p((std::sin(0.5f * a) + std::sin(0.2f * a)) * 0.5f, std::cos(0.4f * a), std::sin(0.3f * a));
        balls[i] = (p + Vector3(1.0f, 1.0f, 1.0f)) * (0.75f * 0.5f);
    }
}

CVoxelTest::CVoxelTest() {
    // The normal blur reads only the kernel's first half (offsets -8 .. -1);
    // its shader gives the rest of the weight to the centre texel.
    const GaussianKernel& kernel = VoxelResources::Get().blur;
    for (int id : {kFxBlurNormalsH, kFxBlurNormalsV}) {
        Gpu::Effect* blur = GetEffect(id);
        if (!blur) continue;
        blur->SetInt("g_NumSamples", kernel.radius);
        blur->SetFloatArray("g_fWeights", kernel.weights.data(), static_cast<unsigned>(kernel.radius));
        blur->SetFloatArray("g_fOffsets", kernel.offsets.data(), static_cast<unsigned>(kernel.radius));
    }
    overlayTextureId = kTexOverlay2;
}

// The show's one generator for every shot of the run, never reseeded: each
// shot gets its own drift, and every run of the show the same ones.
void CVoxelTest::Start(ShowState& show) {
    eye = RandomPointOutsideUnitSphere(show.voxelRandom);
    goalEye = RandomPointOutsideUnitSphere(show.voxelRandom);
}

void CVoxelTest::Update(const FrameContext& frame, ShowState& show) {
    CEffect::Update(frame, show);
    if (Camera* camera = GetActiveCamera()) {
        camera->SetPosition(eye);
        camera->SetTarget(kTarget, kUp);
    }
    // An exponential approach at 0.1 a second: a third of the way in a shot.
    eye += (goalEye - eye) * std::min(0.1f * frame.step, 1.0f);
    ComputeVoxelBalls(frame.animationTime, VoxelResources::Get().balls);
    GraphicsDevice::SetFade(VoxelShortFade(timeLeft, duration));
}

void CVoxelTest::Render(const FrameContext& frame, const ShowState& /*show*/) const {
    Gpu::Effect* voxel = GetEffect(kFxVoxel);
    Camera* camera = GetActiveCamera();
    // Without what it draws with (said once at start-up), the shot draws nothing.
    if (VoxelResources::Get().unavailable || !voxel || !camera) return;

    GraphicsDevice::SetSceneStates(Gpu::kCullCW);
    SetCameraMatrices(voxel, camera);
    DrawVoxelCloud(voxel, *camera, frame);

    DrawScreenOverlay(GetTexture(overlayTextureId));
    Renderer2D::DrawBlackOverlay(VoxelLongFade(timeLeft, duration));
}

void EvaluateVoxelField(Gpu::Effect* voxel, const Vector3* balls, float level) {
    voxel->SetFloat("g_fMinLevel", level);
    voxel->SetTechnique("TechVoxel");
    const Vector2 origin(0.0f, 0.0f), stackSize(kVoxelGrid, kVoxelGrid * kVoxelGrid);
    const uint32_t scissor = Gpu::GetRenderState(Gpu::kRsScissorTestEnable);
    Gpu::SetRenderState(Gpu::kRsScissorTestEnable, 1);
    // Bands of 16 rows, two a slice: about 15 of the 64 balls reach one.
    // Slices alone (32 rows) leave about 23; 8 rows gain no more than the
    // extra draws cost.
    constexpr int kBandRows = 16;
    for (int band = 0; band < kVoxelGrid * kVoxelGrid / kBandRows; ++band) {
        const int k = band * kBandRows / kVoxelGrid, firstRow = band * kBandRows % kVoxelGrid;
        Vector3 reaching[kVoxelBalls];
        const int count = BallsReachingRows(balls, level, k, firstRow, firstRow + kBandRows, reaching);
        if (count == 0) continue;  // all of the band is empty: the cleared zeros stand
        static_assert(sizeof(Vector3) == 3 * sizeof(float));
        voxel->SetInt("g_nBalls", count);
        voxel->SetFloatArray("g_vBalls", &reaching[0].x, static_cast<unsigned>(count) * 3);
        // The whole stack's quad each time, cut to the band's rows: every
        // pixel is evaluated exactly as under one quad over the stack.
        Gpu::SetScissorRect({0, band * kBandRows, kVoxelGrid, (band + 1) * kBandRows});
        Renderer2D::DrawEffectQuad(voxel, &origin, &stackSize, 0xFFFFFFFF);
    }
    Gpu::SetRenderState(Gpu::kRsScissorTestEnable, scissor);
}

// Slices, sprites, then the chain that lights them.
void CVoxelTest::DrawVoxelCloud(Gpu::Effect* voxel, const Camera& camera, const FrameContext& frame) const {
    VoxelResources& r = VoxelResources::Get();

    // The ball field into the stack of slices.
    Gpu::Surface* saved = GraphicsDevice::GetRenderTarget();
    Gpu::SetRenderState(Gpu::kRsZEnable, 0);
    Gpu::SetRenderState(Gpu::kRsAlphaBlendEnable, 1);
    Gpu::SetRenderState(Gpu::kRsAlphaTestEnable, 1);
    Gpu::SetRenderState(Gpu::kRsCullMode, Gpu::kCullNone);
    Gpu::SetRenderTarget(r.sliceStack->surface);
    GraphicsDevice::Clear(0x00000000);  // empty voxels write alpha 0, which the alpha test drops
    EvaluateVoxelField(voxel, r.balls, r.voxLevel);
    GraphicsDevice::RestoreRenderTarget(saved);

    // One sprite per voxel, slice by slice in one draw, writing normals and depth, into
    // the half-size target.
    PostProcessChain::BeginScene(0x00000000, SpriteTarget(r));
    Gpu::SetRenderState(Gpu::kRsZEnable, 1);
    Gpu::SetRenderState(Gpu::kRsZWriteEnable, 1);
    Gpu::SetRenderState(Gpu::kRsPointSpriteEnable, 1);
    Gpu::SetVertexDeclaration(GraphicsDevice::GetVertexDeclaration(kDeclPosTex));
    voxel->SetTechnique(Shortcuts::On() ? "TechParticle" : "TechParticlePlain");
    const float texelSize[2] = {1.0f / kVoxelGrid, 1.0f / (kVoxelGrid * kVoxelGrid)};
    voxel->SetFloatArray("g_vTexelSize", texelSize, 2);
    voxel->SetMatrix("g_mModel", MatrixRotationY(0.2f * frame.animationTime) * MatrixRotationX(0.1f));
    voxel->SetTexture("g_txNormalMap", r.normalMap->texture);
    // Sprite sizes are in pixels: a share of the picture's height (the view
    // between the letterbox bars, never the window's), shrunk with the
    // target they are drawn into, so the cloud looks the same at any size.
    const float pictureHeight = GraphicsDevice::View().viewHeight;
    Gpu::Surface* target = GraphicsDevice::GetRenderTarget();
    voxel->SetFloat("g_fTargetHeight", pictureHeight);
    voxel->SetFloat("g_fPointScale", static_cast<float>(Gpu::SurfaceHeight(target)) / pictureHeight);
    Gpu::Release(target);
    voxel->SetTexture("g_txTexture", r.sliceStack->texture);
    Gpu::ForEachPass(
        voxel, [&] { Gpu::DrawPrimitiveUP(Gpu::kPointList, kVoxelParticles, r.particles, sizeof(VoxelParticle)); });
    PostProcessChain::EndScene();

    // Lit with the cube map, looking along the camera.
    if (Gpu::Effect* light = GetEffect(kFxLightNormals)) {
        const CubeTexture* cube = GetCubeTexture(kCubeStudio);
        light->SetTexture("g_txCubemap", cube ? cube->cube : static_cast<Gpu::CubeTexture*>(nullptr));
        const Vector3 viewDir = -camera.GetView().GetTranslation();
        light->SetFloatArray("g_vViewDir", &viewDir.x, 3);
    }
    PostProcessChain::BeginPasses();
    PostProcessChain::ApplyHalfReduction();  // to a quarter of the picture's size
    if (frame.settings.voxelBlur) {
        PostProcessChain::ApplyEffect(GetEffect(kFxBlurNormalsH));
        PostProcessChain::ApplyEffect(GetEffect(kFxBlurNormalsV));
    }
    PostProcessChain::ApplyLastEffect(GetEffect(kFxLightNormals));  // enlarges as it lights
}

LUMIVANE_REGISTER_EFFECT(CVoxelTest, CCVoxelTest, kVoxelTest);
