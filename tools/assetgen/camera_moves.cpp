/*
 * Builds the head and hand camera moves from the shared tables in effects/camera_moves.h and gives
 * the eye and target of a move at a progress from 0 to 1.
 */
#include "camera_moves.h"

#include <cmath>

#include "effects/camera_moves.h"

const CameraMove kHeadMoves[3] = {CameraMoveTable::ToMove<CameraMove, V3>(CameraMoveTable::kHead[0]),
                                  CameraMoveTable::ToMove<CameraMove, V3>(CameraMoveTable::kHead[1]),
                                  CameraMoveTable::ToMove<CameraMove, V3>(CameraMoveTable::kHead[2])};
const CameraMove kHandMoves[3] = {CameraMoveTable::ToMove<CameraMove, V3>(CameraMoveTable::kHand[0]),
                                  CameraMoveTable::ToMove<CameraMove, V3>(CameraMoveTable::kHand[1]),
                                  CameraMoveTable::ToMove<CameraMove, V3>(CameraMoveTable::kHand[2])};

void CameraAt(const CameraMove& m, float progress, V3& eye, V3& target) {
    // k eases from 1 at progress 0 to 0 at progress 1, flat at both ends; at progress 0.5 it is
    // 0.5, so eye and target sit halfway.
    const float k = (std::cos(progress * 3.1415927f) + 1.0f) * 0.5f;
    eye = m.endEye + (m.startEye - m.endEye) * k;
    target = m.endTarget + (m.startTarget - m.endTarget) * k;
}
