// Payload of a loot collection process: which loot point the gems come from.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

struct LootPointGrabProcess {
    int32_t LootPointId = 0;  // index into the persistent loot point list
    bool Persistent = false;
};

}  // namespace Tessel::Pellow::Systems
