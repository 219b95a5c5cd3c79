// Payload of an exchange process: which exchanger and how many trades it has run.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

struct ExchangeProcess {
    int32_t ExchangerId = 0;  // index into the battle state's exchanger list
    int32_t Iteration = 0;
};

}  // namespace Tessel::Pellow::Systems
