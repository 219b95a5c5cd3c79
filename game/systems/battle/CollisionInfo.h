// The walkable area of a level: the camp circle, the bridge and the test that says "inside the field".
#pragma once

#include <glm/vec3.hpp>

#include "game/systems/battle/CircleCollider.h"
#include "game/systems/battle/RectCollider.h"

namespace Tessel::Pellow::Systems {

class CollisionInfo {
public:
    CircleCollider Camp;
    RectCollider Bridge;
    // A point is in the field when, on every axis, (GridMask * p >= GridStart * GridMask) equals
    // GridCondition; level building sets them so that only z >= GridStart.z matters.
    glm::vec3 GridMask{0.0f};
    glm::vec3 GridStart{0.0f};
    glm::bvec3 GridCondition{false};
};

}  // namespace Tessel::Pellow::Systems
