// Small list functions the tables are built on: emptiness and bounds tests, a look-up that reports a
// miss instead of failing, and the tables' own partial shuffle.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "engine/base/Random.h"

namespace Corvane::Core::Helpers {

class ArrayHelper {
public:
    // True when the collection is absent or holds no element.
    template <typename C>
    static bool IsNullOrEmpty(const C* collection) {
        return collection == nullptr || std::size(*collection) == 0;
    }
    template <typename C>
    static bool IsNullOrEmpty(const C& collection) {
        return std::size(collection) == 0;
    }

    // 0 <= idx < count.
    template <typename C>
    static bool InBounds(const C& list, int idx) {
        return idx >= 0 && static_cast<std::size_t>(idx) < std::size(list);
    }

    // The element when `id` is in bounds; otherwise `result` becomes the default value (null, zero).
    template <typename C, typename T>
    static bool TryGet(const C& list, int id, T& result) {
        if (InBounds(list, id)) {
            result = list[static_cast<std::size_t>(id)];
            return true;
        }
        result = T{};
        return false;
    }

    // Visits the first half of the positions plus one, swapping each with any position of the whole
    // list drawn from the shared random source. Not a uniform permutation (unlike Fisher-Yates): the
    // tables have always been shuffled this way and the draw count is part of the behaviour.
    template <typename C>
    static void Shuffle(C& list) {
        const int n = static_cast<int>(std::size(list));
        const int k = std::min(1 + n / 2, n);
        for (int i = 0; i < k; ++i) {
            const int r = Engine::Random::Range(0, n);
            using std::swap;
            swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(r)]);
        }
    }
};

}  // namespace Corvane::Core::Helpers
