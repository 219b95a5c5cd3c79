// A configuration table: an authored array of entries whose order is their identity (an entry's id is
// its index). Entries are assets owned by whoever loaded them (the configuration root); the table only
// refers to them, as the editor's table asset refers to its entry assets.
#pragma once

#include <vector>

#include "core/db/ArrayHelper.h"

namespace Corvane::Core {

template <typename T>
class DbEntry {
public:
    virtual ~DbEntry() = default;

    std::vector<T*> Data;

    // The entry at `id`, or nullptr for an id outside the table; never fails for a bad id.
    T* Find(int id) const {
        T* entry = nullptr;
        Helpers::ArrayHelper::TryGet(Data, id, entry);
        return entry;
    }
    int Length() const { return static_cast<int>(Data.size()); }
};

}  // namespace Corvane::Core
