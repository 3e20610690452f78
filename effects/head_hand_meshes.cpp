/*
 * Builds each class's three camera moves from the shared table and gives each shot its model,
 * occlusion texture, camera move and overlay. Timing, fading and drawing stay with CBaseMesh.
 */
#include "effects/head_hand_meshes.h"

#include "assets/resource_ids.h"
#include "effects/camera_moves.h"
#include "effects/show_state.h"

// Converted in the table's order, so index n matches kHead[n], and kHand[n] below.
const CameraMove kHeadCameraMoves[3] = {CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHead[0]),
                                        CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHead[1]),
                                        CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHead[2])};
const CameraMove kHandCameraMoves[3] = {CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHand[0]),
                                        CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHand[1]),
                                        CameraMoveTable::ToMove<CameraMove, Vector3>(CameraMoveTable::kHand[2])};

CHeadMesh::CHeadMesh() {
    meshId = kMeshHead;
    aoTextureId = kTexHeadAO;
}

void CHeadMesh::Start(ShowState& show) {
    // The counter is advanced before it is read, so a counter at 0 gives move 1 first. The overlay
    // counter is shared with hand shots, so heads and hands step through one overlay cycle
    // together.
    cameraPath = &kHeadCameraMoves[AdvancePathCounter(&show.headPathCounter)];
    overlayTextureId = TakeOverlay(&show.overlayCounter);
}

CHandMesh::CHandMesh() {
    meshId = kMeshHand;
    aoTextureId = kTexHandAO;
}

void CHandMesh::Start(ShowState& show) {
    cameraPath = &kHandCameraMoves[AdvancePathCounter(&show.handPathCounter)];
    overlayTextureId = TakeOverlay(&show.overlayCounter);
}

LUMIVANE_REGISTER_EFFECT(CHeadMesh, CCHeadMesh, kHeadMesh);
LUMIVANE_REGISTER_EFFECT(CHandMesh, CCHandMesh, kHandMesh);
