#include "effects/base_mesh.h"

#include <algorithm>
#include <cmath>

#include "assets/catalogue.h"
#include "assets/cube_texture.h"
#include "assets/mesh.h"
#include "assets/resource_ids.h"
#include "assets/texture.h"
#include "core/camera.h"
#include "platform/gpu.h"
#include "render/graphics_device.h"
#include "render/post_process.h"
#include "render/screen_overlay.h"

namespace {

constexpr float kFadeSeconds = 0.25f;
// Bright pass strength of the shots' bloom: a soft glow on the highlights.
constexpr float kBloomStrength = 0.25f;

const Vector4 kSkinColour(0.2f, 0.2f, 0.2f, 1.0f);  // subset 0
const Vector4 kRedColour(1.0f, 0.0f, 0.0f, 1.0f);   // subset 1
const float kLightDir[3] = {0.25f, 0.5f, 0.25f};

}  // namespace

int AdvancePathCounter(int* counter) {
    if (++*counter >= 3) *counter = 0;
    return *counter;
}

int TakeOverlay(int* counter) {
    int overlay = *counter;
    if (++*counter > kTexOverlay4) *counter = kTexOverlay1;
    return overlay;
}

void CameraMoveAt(const CameraMove& move, float progress, Vector3* eye, Vector3* target) {
    const float k = (std::cos(progress * kPi) + 1.0f) * 0.5f;
    *eye = move.endEye + (move.startEye - move.endEye) * k;
    *target = move.endTarget + (move.startTarget - move.endTarget) * k;
}

uint8_t MeshShotFade(float timeLeft, float duration) { return EdgeFade(timeLeft, duration, kFadeSeconds); }

Matrix MeshShotModel(float progress) { return MatrixScaling(0.01f, 0.01f, 0.01f) * MatrixRotationY(progress); }

void CBaseMesh::Update(const FrameContext& frame, ShowState& show) {
    CEffect::Update(frame, show);

    // While the viewer flies the camera (app/viewer_keys.h) the move and the
    // turn hold where they were.
    if (!frame.settings.freeCamera) {
        // Past the end (timeLeft below 0) the move stays at its end.
        progress = std::min(1.0f, 1.0f - timeLeft / duration);
        Camera* camera = GetActiveCamera();
        if (camera && cameraPath) {
            Vector3 eye, target;
            CameraMoveAt(*cameraPath, progress, &eye, &target);
            camera->SetPosition(eye);
            camera->SetTarget(target, kAxisY);
        }
    }

    // The fade follows the shot's own time, free camera or not.
    GraphicsDevice::SetFade(MeshShotFade(timeLeft, duration));
}

void CBaseMesh::Render(const FrameContext& /*frame*/, const ShowState& /*show*/) const {
    Mesh* mesh = GetMesh(meshId);
    Gpu::Effect* effect = GetEffect(kFxScene);
    if (mesh && effect) {
        GraphicsDevice::SetSceneStates(Gpu::kCullCW);
        Gpu::SetVertexDeclaration(GraphicsDevice::GetVertexDeclaration(kDeclPosNormalTex));

        SetCameraMatrices(effect, GetActiveCamera());
        effect->SetMatrix("g_mModel", MeshShotModel(progress));
        Texture* ao = GetTexture(aoTextureId);
        effect->SetTexture("g_txAOTexture", ao ? ao->texture : nullptr);
        CubeTexture* cube = GetCubeTexture(kCubeStudio);
        effect->SetTexture("g_txCubemap", cube ? cube->cube : nullptr);
        effect->SetFloatArray("g_vLightDir", kLightDir, 3);
        effect->SetTechnique("TechHead");

        PostProcessChain::BeginScene(*GraphicsDevice::GetClearColour());
        effect->SetVector("g_vDiffuseColor", kSkinColour);
        Gpu::ForEachPass(effect, [&] { mesh->DrawSubset(0); });
        effect->SetVector("g_vDiffuseColor", kRedColour);
        Gpu::ForEachPass(effect, [&] { mesh->DrawSubset(1); });
        PostProcessChain::BloomAndPresent(kBloomStrength);
    }

    // The HUD goes over the bloomed picture, stretched over the canvas.
    DrawScreenOverlay(GetTexture(overlayTextureId));
}
