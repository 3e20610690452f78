#include "effects/head_hand_meshes.h"

#include "assets/resource_ids.h"
#include "effects/camera_moves.h"

const CameraMove kHeadCameraMoves[3] = {CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHead[0]),
                                        CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHead[1]),
                                        CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHead[2])};
const CameraMove kHandCameraMoves[3] = {CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHand[0]),
                                        CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHand[1]),
                                        CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHand[2])};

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
