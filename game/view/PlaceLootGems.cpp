/*
 * Computes a gem's place from the seed, its index and the job's parameters alone, so gems can be
 * placed in any order. Place does the arithmetic and Execute writes the result to the transform.
 */
#include "game/view/PlaceLootGems.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/math/MathUtil.h"
#include "game/utils/FieldGeneration/SeededRandom.h"

namespace Tessel::Pellow::View {

void PlaceLootGems::Place(int index, glm::vec3& position, glm::quat& rotation) const {
    using Utils::FieldGeneration::SeededRandom;
    SeededRandom random = SeededRandom::FromHash(Seed + static_cast<uint32_t>(index));
    // The order of the four draws is part of the layout: swapping or adding one moves the gems for
    // a given seed.
    const float u1 = random.NextFloat();
    const float b = HeightDistribution.Evaluate(u1);
    const float u2 = random.NextFloat();
    const float u3 = random.NextFloat();
    const float u4 = random.NextFloat();
    // With Radius (1, 3), RadiusDiff (0.4, 0.2) and both b and u2 at 0.5, this gives 1 + 1 + 0.2 +
    // 0.2 = 2.4.
    const float radius = Radius.x + b * (Radius.y - Radius.x) + RadiusDiff.y + RadiusDiff.x * u2;
    // The same b drives the distance, so height and distance follow the curve together.
    const float height = b * (HeightDiff.x + HeightDiff.y * u3);
    const float angle = u4 * 6.2831855f;
    // Double-precision trigonometry rounded to single keeps the layout identical on every platform.
    const float sine = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
    const glm::vec3 offset{radius * sine, height, radius * cosine};
    position = WorldPosition + offset;
    const float length = glm::length(offset);
    // A gem exactly at the centre has no direction; the check avoids a division by zero.
    const glm::vec3 direction = length > 0.0f ? offset / length : glm::vec3(0.0f);
    // The right-hand factor acts first: the gem gets its initial turn, then is aimed away from the
    // centre.
    rotation = Engine::Math::LookRotation(direction, {0.0f, 1.0f, 0.0f}) * InitialRotation;
}

void PlaceLootGems::Execute(int index, Engine::TransformAccess& transform) const {
    glm::vec3 position;
    glm::quat rotation;
    Place(index, position, rotation);
    transform.SetPositionAndRotation(position, rotation);
}

}  // namespace Tessel::Pellow::View
