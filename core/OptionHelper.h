// Shorthands for making and reading options.
#pragma once

#include "core/Option.h"

namespace Corvane::Core {

struct OptionHelper {
    template <typename T>
    static Option<T> AsOption(T value) {
        return Option<T>(std::move(value));
    }

    // The held value even when it equals the fallback's type default: presence decides, not the value.
    template <typename T>
    static T Unwrap(const Option<T>& value, T fallback) {
        return value.HasValue ? value.Value : fallback;
    }
};

}  // namespace Corvane::Core
