#include "camera_moves.h"

#include <cmath>

#include "effects/camera_moves.h"

namespace {

CameraMove FromTable(const CameraMoveTable::Move& m) {
    auto v = [](const CameraMoveTable::Point& p) { return V3{p.x, p.y, p.z}; };
    return {v(m.endEye), v(m.endTarget), v(m.startEye), v(m.startTarget)};
}

}  // namespace

const CameraMove kHeadMoves[3] = {FromTable(CameraMoveTable::kHead[0]), FromTable(CameraMoveTable::kHead[1]),
                                  FromTable(CameraMoveTable::kHead[2])};
const CameraMove kHandMoves[3] = {FromTable(CameraMoveTable::kHand[0]), FromTable(CameraMoveTable::kHand[1]),
                                  FromTable(CameraMoveTable::kHand[2])};

void CameraAt(const CameraMove& m, float progress, V3& eye, V3& target) {
    const float k = (std::cos(progress * 3.1415927f) + 1.0f) * 0.5f;
    eye = m.endEye + (m.startEye - m.endEye) * k;
    target = m.endTarget + (m.startTarget - m.endTarget) * k;
}
