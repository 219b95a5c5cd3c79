// Starts the sleep preparation at a sleep point (a player who arrives slowly once the cooldown is
// over) and, when the preparation completes, switches the game into the dream.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/battle/BattleState.h"
#include "game/systems/battle/SleepPoint.h"

namespace Tessel::Pellow::Systems {

class SleepPointActivationSystem final : public IGameSystem<GlobalState> {
public:
    static constexpr float SleepVfxDuration = 4.0f;

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // Starts the preparation process at `sleepPoint` (index `pointId`) lasting `duration` seconds of
    // game time, and turns the player toward it. Always succeeds.
    static bool StartSleepProcess(BattleState& state, SleepPoint& sleepPoint, int pointId, float duration);

    // Whether the sleep point labels show now: only once more than the cooldown has passed, so at
    // the very moment a sleep becomes possible they are still hidden. Read by the world sync.
    static bool LabelsShown(const BattleState& battle);

    // The first sleep point whose circle holds the player, or -1.
    static int FindSleepPoint(const BattleState& battle);
};

}  // namespace Tessel::Pellow::Systems
