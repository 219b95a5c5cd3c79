// A standalone battle state laid out like a level: the shipped camp circle and bridge, and a small
// field of 4 x 4 patches whose entrance cell is centred at (-0.45, 0, 43.5), just past the bridge.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/helpers/MemoryHelper.h"
#include "engine/jobs/Memory.h"
#include "game/systems/battle/BattleState.h"

namespace Tessel::Pellow::Systems::Testing {

struct BattleFixture {
    static constexpr float CellSize = 4.0f;
    static constexpr float EntranceX = -0.45f;
    static constexpr float EntranceZ = 43.5f;

    BattleState Battle;

    BattleFixture() {
        using Corvane::Core::Helpers::MemoryHelper;
        Battle.Player = MemoryHelper::Persistent<Player>(1);
        Battle.PlayerParams = MemoryHelper::Persistent<PlayerParams>(1);
        Battle.PlayerMovementInfo = MemoryHelper::Persistent<glm::vec3>(1);
        Battle.FireStartPositions = Engine::JobList<glm::vec3>(1, Engine::Allocator::Persistent);
        Battle.FireDirections = Engine::JobList<glm::vec3>(1, Engine::Allocator::Persistent);
        Battle.ActiveProcessData = Engine::Memory::Allocate(BattleState::ActiveProcessDataBytesLength, 4,
                                                            Engine::Allocator::Persistent, "test");
        Battle.CollisionInfo.Camp = {{-0.45f, 27.0f}, 100.0f};
        Battle.CollisionInfo.Bridge = {{-2.45f, 35.0f}, {1.55f, 42.0f}};
    }
    ~BattleFixture() { Battle.Dispose(); }

    Player& ThePlayer() { return Battle.ActivePlayerPtr(); }

    // `rows` from the lowest (row 0, nearest the camp) upward, '#' for a patch, '.' for none; the
    // field is square and `entranceCol` is the patch of row 0 the bridge leads to. Only the slots
    // matter for walking, so the patches are empty records.
    void SpawnField(const std::vector<std::string>& rows, int entranceCol) {
        const int w = static_cast<int>(rows.size());
        const float half = CellSize * static_cast<float>(w) * 0.5f;
        Battle.Field.Size = {w, w};
        Battle.Field.CellSize = CellSize;
        Battle.Field.FieldPosition = {half - CellSize * static_cast<float>(entranceCol) + EntranceX, 0.0f,
                                      half + EntranceZ};
        Battle.CollisionInfo.GridMask = {0.0f, 0.0f, 1.0f};
        Battle.CollisionInfo.GridStart = {-0.45f, 0.0f, EntranceZ - 0.49f * CellSize};
        Battle.CollisionInfo.GridCondition = glm::bvec3(true);
        Battle.SnowGrid.clear();
        Battle.SnowGrid.resize(static_cast<size_t>(w * w));
        for (int row = 0; row < w; ++row)
            for (int col = 0; col < w; ++col)
                if (rows[static_cast<size_t>(row)][static_cast<size_t>(col)] == '#')
                    Battle.SnowGrid[static_cast<size_t>(col + row * w)] = std::make_unique<SnowGrid>();
    }

    // World centre of field cell (col, row) of the spawned field.
    glm::vec3 CellCentre(int col, int row) const {
        const Field& f = Battle.Field;
        const float half = CellSize * static_cast<float>(f.Size.x) * 0.5f;
        return {f.FieldPosition.x + CellSize * static_cast<float>(col) - half, 0.0f,
                f.FieldPosition.z + CellSize * static_cast<float>(row) - half};
    }
};

}  // namespace Tessel::Pellow::Systems::Testing
