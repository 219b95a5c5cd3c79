// Moves gems from the heap the player stands in into the bag: as many as fit, one heap per frame,
// with no waiting beyond the short loot delay after a paced transfer. Each transfer chimes.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class LootPointSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // The first heap with something left whose circle holds the player, or -1.
    static int FindLootPoint(const BattleState& battle);
    // Takes what fits in the bag from heap `id` at once and pushes the matching resource event.
    static void Transfer(BattleState& battle, int id);
};

}  // namespace Tessel::Pellow::Systems
