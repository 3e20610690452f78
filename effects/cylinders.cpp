#include "effects/cylinders.h"

#include "assets/catalogue.h"
#include "assets/mesh.h"
#include "assets/resource_ids.h"
#include "assets/texture.h"
#include "core/camera.h"
#include "effects/show_state.h"
#include "platform/gpu.h"
#include "render/graphics_device.h"
#include "render/post_process.h"
#include "render/renderer_2d.h"

namespace {

constexpr float kClearanceSq = 2.25f;  // 1.5 units between cylinders
constexpr float kBottom = -4.0f;       // below this a cylinder respawns
constexpr float kFadeSeconds = 2.0f;
// Bright pass strength: the cylinders glow more than the mesh shots.
constexpr float kBloomStrength = 0.5f;

const Vector3 kEye(2.937216f, 0.527274f, 1.649934f);
const Vector3 kLookAt(2.072833f, 0.437777f, 1.155128f);

}  // namespace

// The show's one generator for every cylinder head of the run, never
// reseeded, so the rain is the same in every run of the show.
void CCylinderHead::Start(ShowState& show) {
    for (placed = 0; placed < kCylinderCount; ++placed)
        positions[placed] = PickSpawnPosition(show.cylinderRandom, true);
}

Vector3 CCylinderHead::PickSpawnPosition(EffectRandom& random, bool initial) const {
    Vector3 candidate;
    for (int tries = 0; tries < kMaxSpawnTries; ++tries) {
        // Three draws in this order, so the rain is the same on every run.
        candidate.x = random.RandomRange(-2.0f, 2.0f);
        candidate.y = random.RandomRange(initial ? -4.0f : 3.0f, 4.0f);
        candidate.z = random.RandomRange(-2.0f, 2.0f);
        bool clear = true;
        for (int i = 0; i < placed && clear; ++i) clear = DistanceSq(candidate, positions[i]) >= kClearanceSq;
        if (clear) break;
    }
    return candidate;
}

Matrix CylinderModel(const Vector3& position, int index, float time) {
    const float t = time + 0.75f * static_cast<float>(index);
    return MatrixScaling(0.2f, 0.2f, 0.2f) * MatrixRotationX(2.0f * t) * MatrixRotationY(t) *
           MatrixTranslation(position);
}

uint8_t CylinderFadeAlpha(float timeLeft, float duration) { return EdgeFade(timeLeft, duration, kFadeSeconds); }

void CCylinderHead::Update(const FrameContext& frame, ShowState& show) {
    CEffect::Update(frame, show);
    // Every frame, so nothing else moves the camera while the rain falls.
    if (Camera* camera = GetActiveCamera()) {
        camera->SetPosition(kEye);
        camera->SetTarget(kLookAt, kAxisY);
    }
    for (Vector3& p : positions) {
        p.y -= frame.step;
        if (p.y < kBottom) p = PickSpawnPosition(show.cylinderRandom, false);
    }
}

void CCylinderHead::Render(const FrameContext& frame, const ShowState& /*show*/) const {
    Mesh* mesh = GetMesh(kMeshCylinder);
    Gpu::Effect* effect = GetEffect(kFxScene);
    if (mesh && effect) {
        PostProcessChain::BeginScene(0x00000000);
        GraphicsDevice::SetSceneStates(Gpu::kCullNone);
        Gpu::SetVertexDeclaration(GraphicsDevice::GetVertexDeclaration(kDeclPosNormalTex));

        SetCameraMatrices(effect, GetActiveCamera());
        Texture* text = GetTexture(kTexFunText);
        effect->SetTexture("g_txTexture", text ? text->texture : nullptr);
        effect->SetTechnique("TechCylinder");
        // The spin follows the animation time, so it stops while paused.
        const float time = frame.animationTime;
        Gpu::ForEachPass(effect, [&] {
            for (int i = 0; i < kCylinderCount; ++i) {
                effect->SetMatrix("g_mModel", CylinderModel(positions[i], i, time));
                mesh->Draw();
            }
        });
        PostProcessChain::BloomAndPresent(kBloomStrength);
    }

    Renderer2D::DrawBlackOverlay(CylinderFadeAlpha(timeLeft, duration));
}

LUMIVANE_REGISTER_EFFECT(CCylinderHead, CCCylinderHead, kCylinderHead);
