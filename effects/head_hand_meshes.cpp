#include "effects/head_hand_meshes.h"

#include "assets/resource_ids.h"
#include "effects/camera_moves.h"

namespace {

CameraMove FromTable(const CameraMoveTable::Move& m) {
    auto v = [](const CameraMoveTable::Point& p) { return Vector3(p.x, p.y, p.z); };
    return {v(m.endEye), v(m.endTarget), v(m.startEye), v(m.startTarget)};
}

}  // namespace

const CameraMove kHeadCameraMoves[3] = {FromTable(CameraMoveTable::kHead[0]), FromTable(CameraMoveTable::kHead[1]),
                                        FromTable(CameraMoveTable::kHead[2])};
const CameraMove kHandCameraMoves[3] = {FromTable(CameraMoveTable::kHand[0]), FromTable(CameraMoveTable::kHand[1]),
                                        FromTable(CameraMoveTable::kHand[2])};

CHeadMesh::CHeadMesh() {
    cameraPath = &kHeadCameraMoves[AdvancePathCounter(&HeadPathCounter)];
    overlayTextureId = TakeOverlay(&OverlayCounter);
    meshId = kMeshHead;
    aoTextureId = kTexHeadAO;
}

CHandMesh::CHandMesh() {
    cameraPath = &kHandCameraMoves[AdvancePathCounter(&HandPathCounter)];
    overlayTextureId = TakeOverlay(&OverlayCounter);
    meshId = kMeshHand;
    aoTextureId = kTexHandAO;
}

LUMIVANE_REGISTER_EFFECT(CHeadMesh, CCHeadMesh, kHeadMesh);
LUMIVANE_REGISTER_EFFECT(CHandMesh, CCHandMesh, kHandMesh);
