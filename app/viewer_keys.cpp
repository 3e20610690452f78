/*
 * Turns key presses into ViewerSettings changes, each gated on the effect classes running this
 * frame.
 */
#include "app/viewer_keys.h"

#include "core/camera.h"
#include "platform/input.h"
#include "timeline/active_effects.h"
#include "timeline/effect.h"

namespace {

// The free camera's speed (units per second) and mouse turn (radians per pixel).
constexpr float kFlySpeed = 2.0f, kFlySensitivity = 0.01f;

}  // namespace

void ReadViewerKeys(const ActiveEffects& running, ViewerSettings* settings) {
    // Either mesh class running counts as a mesh shot.
    const bool meshShot = running.IsClassActive(kHeadMesh) || running.IsClassActive(kHandMesh);
    if (meshShot && InputState::WasKeyPressed('C')) settings->freeCamera = !settings->freeCamera;
    // A freeCamera left on from an earlier shot takes over again here as soon as a mesh shot runs.
    if (meshShot && settings->freeCamera)
        if (Camera* camera = GetActiveCamera()) camera->FlyUpdate(kFlySpeed, kFlySensitivity);
    if (running.IsClassActive(kVoxelTest) && InputState::WasKeyPressed('1')) settings->voxelBlur = !settings->voxelBlur;
}
