// Forwards the level life cycle's progression events to the analytics client, in every phase, and
// sets the client up when the systems start. Reads nothing back.
#pragma once

#include <cstdint>
#include <string>

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class AnalyticsSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState& state) override;
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState& state) override;

    // "Level_{0}" with the level's plain decimal number.
    static std::string ProgressionName(int32_t level);
};

}  // namespace Tessel::Pellow::Systems
