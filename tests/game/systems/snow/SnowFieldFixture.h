// A small snow field built the way level building builds one: a patch object with a mesh holder per
// field cell, shared weights from one patch, base levels, and every patch linked to its neighbours.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/helpers/MemoryHelper.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/systems/battle/BattleState.h"
#include "game/systems/snow/SnowMeltingSetup.h"
#include "game/systems/snow/SnowMeshBuilder.h"
#include "game/systems/snow/SnowSimulationHelper.h"

namespace Tessel::Pellow::Systems::Testing {

// 4 x 4 one-unit snow cells per patch and a 5 x 5 vertex mesh: quick to build, easy to aim at.
inline SnowMeltingSetup SmallSetup() {
    SnowMeltingSetup setup;
    setup.Grid = {4, 4};
    setup.Height = {0.1f, 2.0f};
    setup.Size = {4.0f, 4.0f};
    setup.GridResolution = 5;
    return setup;
}

// The shipped patch shape: 8 x 8 snow cells on a 4-unit patch, 17 x 17 vertices.
inline SnowMeltingSetup ShippedSetup() {
    SnowMeltingSetup setup;
    setup.Grid = {8, 8};
    setup.Height = {0.0f, 0.6f};
    setup.Size = {4.0f, 4.0f};
    setup.GridResolution = 17;
    return setup;
}

// The world centre of field cell (col, row) of a field `size` cells wide, centred on the origin.
inline glm::vec3 CellCentre(const SnowMeltingSetup& setup, glm::ivec2 size, int col, int row) {
    return {setup.Size.x * (static_cast<float>(col) - static_cast<float>(size.x - 1) * 0.5f), 0.0f,
            setup.Size.y * (static_cast<float>(row) - static_cast<float>(size.y - 1) * 0.5f)};
}

// The containers the global state creates for the melting, for tests without one.
inline void CreateMeltingContainers(BattleState& battle) {
    battle.MeltingParams = Corvane::Core::Helpers::MemoryHelper::Persistent<MeltingParams>(1);
    battle.TouchedSnowGrids = Engine::JobList<int32_t>(1, Engine::Allocator::Persistent);
    battle.UpdatedSnowGrids = Engine::JobList<int32_t>(1, Engine::Allocator::Persistent);
    battle.FireStartPositions = Engine::JobList<glm::vec3>(1, Engine::Allocator::Persistent);
    battle.FireDirections = Engine::JobList<glm::vec3>(1, Engine::Allocator::Persistent);
}

// `cells` rows from y = 0 upward, '#' for a patch and '.' for an empty field cell; empty means all
// patches. The entrance (the first patch) opens onto bare ground below it, as in a level.
inline void SpawnSnowField(Engine::Scene& scene, BattleState& battle, const SnowMeltingSetup& setup,
                           glm::ivec2 size, const std::vector<std::string>& cells = {}) {
    const auto present = [&](int col, int row) {
        return cells.empty() || cells[static_cast<size_t>(row)][static_cast<size_t>(col)] == '#';
    };
    battle.Field.Size = size;
    battle.Field.CellSize = setup.Size.y;
    battle.SnowGrid.clear();
    battle.SnowGrid.resize(static_cast<size_t>(size.x * size.y));
    int entrance = -1;
    for (int row = 0; row < size.y; ++row) {
        for (int col = 0; col < size.x; ++col) {
            if (!present(col, row)) continue;
            const glm::vec3 centre = CellCentre(setup, size, col, row);
            Engine::GameObject& go = scene.CreateGameObject("SnowPatch");
            go.GetTransform().SetPosition(centre);
            auto& filter = go.AddComponent<Engine::Gfx::MeshFilter>();
            Engine::JobArray<SnowVertex> vertices;
            Engine::JobArray<uint8_t> noise;
            const auto mesh = SnowMeshBuilder::BuildMesh(setup.GridResolution, setup.Size, setup.Height.y,
                                                         setup.Height.x, centre, vertices, noise);
            filter.SetMesh(mesh);
            battle.SnowGrid[static_cast<size_t>(col + row * size.x)] = std::make_unique<SnowGrid>(
                &filter, mesh, vertices, noise, SnowSimulationHelper::BuildDefaultConstraints(setup.Grid),
                SnowSimulationHelper::BuildDefaultSnowLevel(setup.Grid));
            if (entrance < 0) entrance = col + row * size.x;
        }
    }
    if (entrance < 0) return;

    battle.SnowVertexWeights =
        SnowSimulationHelper::BuildVertexWeights(battle.SnowGrid[entrance]->Vertices, setup.Grid, setup.Size);
    battle.BaseSnowLevels = Corvane::Core::Helpers::MemoryHelper::Persistent<uint16_t>(2);
    battle.BaseSnowLevels[0] = 0;
    battle.BaseSnowLevels[1] = 65535;
    const SnowLevelLink defaults[2] = {&battle.BaseSnowLevels[0], &battle.BaseSnowLevels[1]};
    for (int id = 0; id < size.x * size.y; ++id) {
        SnowGrid* patch = battle.SnowGrid[static_cast<size_t>(id)].get();
        if (patch == nullptr) continue;
        const int col = id % size.x, row = id / size.x;
        std::array<SnowLevelLink, 8> neighbours{};
        for (int d = 0; d < 8; ++d) {
            const glm::ivec2 n = glm::ivec2(col, row) + SnowSimulationHelper::NeighbourDirections[d];
            if (n.x < 0 || n.y < 0 || n.x >= size.x || n.y >= size.y) continue;
            if (SnowGrid* other = battle.SnowGrid[static_cast<size_t>(n.x + n.y * size.x)].get())
                neighbours[d] = other->SnowLevel.GetUnsafePtr();
        }
        patch->BoundsLinks = Corvane::Core::Helpers::MemoryHelper::Persistent<SnowLevelLink>(
            SnowSimulationHelper::RingCellCount(setup.Grid));
        SnowSimulationHelper::BuildBoundsLinks(patch->BoundsLinks, defaults, setup.Grid, neighbours);
        battle.TouchedSnowGrids.Add(id);
    }
    SnowSimulationHelper::FillStartLevels(battle.SnowGrid[entrance]->BoundsLinks, setup.Grid, defaults[0]);
}

// A standalone battle state holding a snow field, released with the field's scene.
struct TestSnowField {
    Engine::Scene Scene;
    BattleState Battle;
    SnowMeltingSetup Setup;

    TestSnowField(const SnowMeltingSetup& setup, glm::ivec2 size, const std::vector<std::string>& cells = {})
        : Setup(setup) {
        CreateMeltingContainers(Battle);
        Battle.MeltingParams[0] = {2.55f, 0.0f, 3.5f};
        SpawnSnowField(Scene, Battle, Setup, size, cells);
    }
    ~TestSnowField() {
        Engine::JobScheduler::CompleteAll();
        Battle.Dispose();
    }

    SnowGrid& Patch(int id) { return *Battle.SnowGrid[static_cast<size_t>(id)]; }
    uint16_t& Level(int patch, int x, int y) { return Patch(patch).SnowLevel[x + y * Setup.Grid.x]; }

    void Aim(glm::vec3 origin, glm::vec3 direction) {
        Battle.FireStartPositions.Clear();
        Battle.FireDirections.Clear();
        Battle.FireStartPositions.Add(origin);
        Battle.FireDirections.Add(direction);
    }
};

}  // namespace Tessel::Pellow::Systems::Testing
