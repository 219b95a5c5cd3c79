// Finds the exchanger the player stands at and paces the trades: at most one per frame and one per
// process delay of real time, each with a clink of coins. What a trade needs and does is the exchanger
// description's business.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class ExchangeSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // The index of the first exchanger whose circle holds the player and whose description can trade
    // now, or -1. Overlapping circles therefore favour the exchanger placed first.
    static int FindExchanger(const GlobalState& state);
};

}  // namespace Tessel::Pellow::Systems
