#include "app/viewer_keys.h"

#include "platform/input.h"
#include "timeline/active_effects.h"
#include "timeline/effect.h"

void ReadViewerKeys(const ActiveEffects& running, ViewerSettings* settings) {
    const bool meshShot = running.IsClassActive(kHeadMesh) || running.IsClassActive(kHandMesh);
    if (meshShot && InputState::WasKeyPressed('C')) settings->freeCamera = !settings->freeCamera;
    if (running.IsClassActive(kVoxelTest) && InputState::WasKeyPressed('1')) settings->voxelBlur = !settings->voxelBlur;
}
