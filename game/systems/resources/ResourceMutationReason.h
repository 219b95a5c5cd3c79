// Where a resource change comes from; tells the presentation which kind of world object to start
// the change's animation at.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

enum class ResourceMutationReason : int32_t {
    Internal = 0,  // no world source (purchases)
    Exchanger = 1,
    ResourceFill = 2,
    Loot = 3,
    Key = 4,
};

}  // namespace Tessel::Pellow::Systems
