// A running fill of a resource machine. Kept for its machines, which no level places.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

struct ResourceMachineProcess {
    float StartTime = 0.0f;
    float EndTime = 0.0f;
    int32_t MachineId = 0;
    int32_t _padding = 0;
};

}  // namespace Tessel::Pellow::Systems
