// The objects of one currency flying to the HUD: data entry i belongs to transform i.
#pragma once

#include "engine/jobs/JobList.h"
#include "engine/scene/TransformBatch.h"
#include "game/systems/world/FlyingCurrencyData.h"

namespace Tessel::Pellow::Systems {

struct FlyingCurrencyState {
    Engine::JobList<FlyingCurrencyData> Data;
    Engine::TransformBatch Roots;
};

struct FlyingCurrencyStateHelper {
    // Each part only if it was created.
    static void Dispose(FlyingCurrencyState& state) {
        if (state.Data.IsCreated()) state.Data.Dispose();
        if (state.Roots.IsCreated()) state.Roots.Dispose();
    }
};

}  // namespace Tessel::Pellow::Systems
