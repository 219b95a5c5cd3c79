// Last system of the frame: destroys the scene objects a finished level set aside, a few per pass and
// passes spread out in real time, so a level change does not pay for every destruction in one frame.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class GarbageClearSystem final : public IGameSystem<GlobalState> {
public:
    static constexpr int ObjectsPerPass = 4;
    static constexpr float PassInterval = 0.3f;  // seconds of real time; passes must be further apart

    void Init(GlobalState& state) override;
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState& state) override;

private:
    float _lastUsage = 0.0f;  // real time of the last pass
};

}  // namespace Tessel::Pellow::Systems
