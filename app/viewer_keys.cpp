#include "app/viewer_keys.h"

#include "effects/base_mesh.h"
#include "effects/voxel_resources.h"
#include "platform/input.h"
#include "timeline/active_effects.h"
#include "timeline/effect.h"

void ReadViewerKeys() {
    const bool meshShot = ActiveEffectList::IsClassActive(kHeadMesh) || ActiveEffectList::IsClassActive(kHandMesh);
    if (meshShot && InputState::WasKeyPressed('C')) HeadFreeCamera = !HeadFreeCamera;
    if (ActiveEffectList::IsClassActive(kVoxelTest) && InputState::WasKeyPressed('1')) {
        VoxelBlurEnabled = !VoxelBlurEnabled;
    }
}
