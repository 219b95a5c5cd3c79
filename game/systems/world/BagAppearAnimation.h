// The bag on the player's back easing between its shown and hidden poses.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct BagAppearAnimation {
    BagAppearAnimation() = default;
    BagAppearAnimation(glm::vec3 positionFrom, float scaleFrom, glm::vec3 positionTo, float scaleTo,
                       float startTime, float endTime, bool hide)
        : PositionFrom(positionFrom),
          ScaleFrom(scaleFrom),
          PositionTo(positionTo),
          ScaleTo(scaleTo),
          StartTime(startTime),
          EndTime(endTime),
          Hide(hide ? 1 : 0) {}

    glm::vec3 PositionFrom{0.0f};
    float ScaleFrom = 0.0f;
    glm::vec3 PositionTo{0.0f};
    float ScaleTo = 0.0f;
    float StartTime = 0.0f;  // game time
    float EndTime = 0.0f;    // game time
    int32_t Hide = 0;        // 1 for a hide animation, 0 for a show animation
    float _padding = 0.0f;
};

}  // namespace Tessel::Pellow::Systems
