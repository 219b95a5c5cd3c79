// The objects flying from the bag to an exchanger: data entry i belongs to transform i.
#pragma once

#include "engine/jobs/JobList.h"
#include "engine/scene/TransformBatch.h"
#include "game/systems/world/BagExchangeItemData.h"

namespace Tessel::Pellow::Systems {

struct BagExchangeAnimationState {
    Engine::JobList<BagExchangeItemData> Data;
    Engine::TransformBatch Transforms;
};

}  // namespace Tessel::Pellow::Systems
