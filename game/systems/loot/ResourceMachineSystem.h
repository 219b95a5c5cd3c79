// The resource machines' place in the frame. No level places a machine, so there is nothing to do
// each frame; the system keeps its slot so the order of the others stays as designed.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class ResourceMachineSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState&) override {}
    void Refresh(GlobalState&) override {}
    void Dispose(GlobalState&) override {}
};

}  // namespace Tessel::Pellow::Systems
