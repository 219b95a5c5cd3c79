// Ends the dream after a sleep: once five real seconds have passed, play resumes, the figure shows
// again and the player gets a movement bonus that burns out over the next seconds.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class SleepDreamAnimationSystem final : public IGameSystem<GlobalState> {
public:
    static constexpr float DreamDuration = 5.0f;  // real seconds
    static constexpr float WakeUpBonusSpeed = 2.0f;

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}
};

}  // namespace Tessel::Pellow::Systems
