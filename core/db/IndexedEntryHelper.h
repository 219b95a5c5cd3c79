// Numbers a list of indexed entries by their positions.
#pragma once

#include <cstddef>
#include <vector>

namespace Corvane::Core {

class IndexedEntryHelper {
public:
    // entries[id].InitIndex(id) for id = 0, 1, ..., in order. Every element must be present: a table
    // with a hole is rejected when it is loaded, so a null here is a programming error.
    template <typename T>
    static void InitIndices(const std::vector<T*>& entries) {
        for (std::size_t id = 0; id < entries.size(); ++id)
            entries[id]->InitIndex(static_cast<int>(id));
    }
};

}  // namespace Corvane::Core
