// The math of the HUD flights: where a HUD counter sits in the world, and the sideways push of a
// flying object over its life.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct MoneyToUIAnimationSystemHelper {
    // The world point under normalised device coordinates `coord` (x and y in -1..1, z the depth in
    // -1..1) for a camera with this view and projection.
    static void ScreenToWorldPosition(glm::vec3 coord, const glm::mat4& view, const glm::mat4& projection,
                                      glm::vec3& output);
    // A triangle wave over the fractional part of `lifetime`: -1 at 0, 1 at 0.5, -1 at 1; -1 for a
    // negative or undefined phase.
    static float ConvertTangentLifetimeToVelocity(float lifetime);
};

}  // namespace Tessel::Pellow::Systems
