// The job that lays out the gems of one loot heap: a ring around the heap's centre whose distance
// and height follow the authored curve, each gem drawn from the seeded generator with its own index
// so a heap comes out the same from the same seed on any thread count.
#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/utils/NativeCurve.h"
#include "engine/scene/TransformBatch.h"

namespace Tessel::Pellow::View {

struct PlaceLootGems {
    glm::vec2 Radius{0.0f};      // inner and outer radius of the ring
    glm::vec2 HeightDiff{0.0f};  // height spread and its random part
    glm::vec2 RadiusDiff{0.0f};  // radius spread and its fixed part
    uint32_t Seed = 0;
    glm::vec3 WorldPosition{0.0f};  // the heap's centre on the ground
    glm::quat InitialRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Owned by whoever scheduled the job; released after the job has run.
    Corvane::Core::Utils::NativeCurve HeightDistribution;

    // Places gem `index` of the heap.
    void Execute(int index, Engine::TransformAccess& transform) const;
    // Where gem `index` lies and how it is turned, without touching a transform.
    void Place(int index, glm::vec3& position, glm::quat& rotation) const;
};

}  // namespace Tessel::Pellow::View
