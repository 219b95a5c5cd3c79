/*
 * Answers the pacing questions of transfers, hands out the single records held in one-entry
 * buffers, and frees the buffers. The three pacing checks share LastProcessDataTime and only read
 * it, so the code that makes a transfer has to stamp it. The record accessors need their buffers
 * allocated, so they must not be used after Dispose.
 */
#include "game/systems/battle/BattleState.h"

#include "core/EngineHelper.h"
#include "core/helpers/GpuExtensions.h"
#include "engine/base/Time.h"
#include "engine/jobs/Memory.h"

namespace Tessel::Pellow::Systems {

using Corvane::Core::EngineHelper;
using Corvane::Core::Helpers::GpuExtensions;

// With the last transfer at 10.000 s, a call at 10.030 s is too early and one at 10.050 s passes,
// as 0.050 >= 0.045.
bool BattleState::CanStartProcess() const {
    return Engine::Time::RealTimeSinceStartup() - LastProcessDataTime >= ProcessDelay;
}

bool BattleState::CanLoot() const {
    return Engine::Time::RealTimeSinceStartup() - LastProcessDataTime >= LootDelay;
}

bool BattleState::CanApplyKey() const {
    return Engine::Time::RealTimeSinceStartup() - LastProcessDataTime >= KeyFlyDelay;
}

// Const covers only the handle: a const BattleState still gives write access to the record.
Systems::Player& BattleState::ActivePlayerPtr() const {
    return GpuExtensions::ReadAsRef(Player, 0);
}

Systems::PlayerParams& BattleState::ActivePlayerParamsPtr() const {
    return GpuExtensions::ReadAsRef(PlayerParams, 0);
}

Systems::MeltingParams& BattleState::MeltingParamsPtr() const {
    return GpuExtensions::ReadAsRef(MeltingParams, 0);
}

void BattleState::Dispose() {
    EngineHelper::SafeRelease(Resources);
    EngineHelper::SafeRelease(Player);
    EngineHelper::SafeRelease(MeltingParams);
    EngineHelper::SafeRelease(PlayerParams);
    EngineHelper::SafeRelease(PlayerMovementInfo);
    EngineHelper::SafeRelease(Exchangers);
    EngineHelper::SafeRelease(SleepPoints);
    EngineHelper::SafeRelease(Shops);
    EngineHelper::SafeRelease(PurchasedBoosts);
    EngineHelper::SafeRelease(PlayerBag);
    EngineHelper::SafeRelease(ResourceMachines);
    EngineHelper::SafeRelease(PersistentLootPoints);
    EngineHelper::SafeRelease(ResourceMachineProcesses);
    EngineHelper::SafeRelease(PurchasedGuns);
    EngineHelper::SafeRelease(KeyGemsLoot);
    Field.Dispose();
    EngineHelper::SafeRelease(SnowVertexWeights);
    EngineHelper::SafeRelease(TouchedSnowGrids);
    EngineHelper::SafeRelease(UpdatedSnowGrids);
    EngineHelper::SafeRelease(BaseSnowLevels);
    EngineHelper::SafeRelease(FireStartPositions);
    EngineHelper::SafeRelease(FireDirections);
    // Each patch is disposed before clear() destroys it; cells without a patch are null and
    // skipped.
    for (auto& grid : SnowGrid) {
        if (grid != nullptr) grid->Dispose();
    }
    SnowGrid.clear();
    if (ActiveProcessData != nullptr) {
        Engine::Memory::Free(ActiveProcessData, Engine::Allocator::Persistent);
        // Nulling the pointer keeps a second Dispose from freeing the block twice.
        ActiveProcessData = nullptr;
    }
}

}  // namespace Tessel::Pellow::Systems
