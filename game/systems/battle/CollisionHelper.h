// Point tests against the walkable shapes of the camp layout. Both count their boundary as inside.
#pragma once

#include <glm/vec2.hpp>

#include "game/systems/battle/CircleCollider.h"
#include "game/systems/battle/RectCollider.h"

namespace Tessel::Pellow::Systems {

struct CollisionHelper {
    static bool Contains(const RectCollider& rect, glm::vec2 p) {
        return rect.BottomLeft.x <= p.x && p.x <= rect.TopRight.x && rect.BottomLeft.y <= p.y &&
               p.y <= rect.TopRight.y;
    }

    static bool Contains(const CircleCollider& circle, glm::vec2 p) {
        const glm::vec2 d = p - circle.Position;
        return d.x * d.x + d.y * d.y <= circle.RadiusSq;
    }
};

}  // namespace Tessel::Pellow::Systems
