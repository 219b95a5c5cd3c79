// Next-to-last system of the frame: drops the events that live for one frame only, so an event of
// these kinds is seen by the systems after its producer in the same frame and by nothing later.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class FrameClearSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState& state) override;
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState& state) override;
};

}  // namespace Tessel::Pellow::Systems
