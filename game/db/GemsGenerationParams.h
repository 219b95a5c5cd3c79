// How the gems of a loot heap are laid out: a ring between two radii whose distance and height follow
// an authored curve, with some random spread.
#pragma once

#include <glm/vec2.hpp>

#include "core/AnimationCurve.h"
#include "engine/scene/FieldLimit.h"

namespace Tessel::Pellow {

struct GemsGenerationParams {
    glm::vec2 Radius{0.0f};                            // inner and outer radius of a heap
    float Reight = 0.0f;                               // not read
    Corvane::Core::AnimationCurve HeightDistribution;  // over [0, 1): where a gem lies between the radii
    float HeightDiff = 0.0f;
    float RadiusDiff = 0.0f;

    template <class V>
    void Reflect(V& v) {
        v.Field("Radius", Radius);
        v.Field("Reight", Reight);
        v.Field("HeightDistribution", HeightDistribution);
        v.Field("HeightDiff", HeightDiff, Engine::AtLeast(0));
        v.Field("RadiusDiff", RadiusDiff, Engine::AtLeast(0));
    }
};

}  // namespace Tessel::Pellow
