// A counter bounce under way: which counter, when it started (real time) and how long it lasts.
// Four 32-bit words, so the list stays a plain job buffer.
#pragma once

#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::UI {

struct ResourceBounceState {
    Systems::CurrencyType Currency{};
    float StartTime = 0.0f;
    float Duration = 0.0f;
    float _padding = 0.0f;

    ResourceBounceState() = default;
    ResourceBounceState(Systems::CurrencyType currency, float startTime, float duration)
        : Currency(currency), StartTime(startTime), Duration(duration) {}
};

static_assert(sizeof(ResourceBounceState) == 16);

}  // namespace Tessel::Pellow::UI
