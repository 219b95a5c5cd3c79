// Maps a world position to the field cell whose snow patch contains it (used by the walkability test).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/systems/snow/SnowSimulationHelper.h"

namespace Tessel::Pellow::Systems {

struct FieldOffsetInfo {
    glm::vec3 WorldOffset{0.0f};
    float InvCellSize = 0.0f;

    FieldOffsetInfo() = default;
    FieldOffsetInfo(glm::vec3 fieldPosition, glm::ivec2 fieldSize, float cellSize)
        : WorldOffset(cellSize * 0.5f * static_cast<float>(fieldSize.x) - fieldPosition.x, -fieldPosition.y,
                      cellSize * 0.5f * static_cast<float>(fieldSize.y) - fieldPosition.z),
          InvCellSize(1.0f / cellSize) {}

    static glm::ivec2 PositionToGridCoord(glm::vec3 position, const FieldOffsetInfo& info) {
        return {SnowSimulationHelper::FastFloor(0.5f + (position.x + info.WorldOffset.x) * info.InvCellSize),
                SnowSimulationHelper::FastFloor(0.5f + (position.z + info.WorldOffset.z) * info.InvCellSize)};
    }
};

}  // namespace Tessel::Pellow::Systems
