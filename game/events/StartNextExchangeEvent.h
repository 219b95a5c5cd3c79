// The next round of a multi-step exchange. Exchanges are immediate, so nothing pushes it.
// Pushed by: nobody: exchanges are immediate.
// Taken by: nobody.
// Cleared by: nobody.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct StartNextExchangeEvent {
    int32_t ExchangerId = 0;
    int32_t Iteration = 0;
};

}  // namespace Tessel::Pellow::Events
