// A configuration table whose entries are told their index as their id at start-up.
#pragma once

#include <type_traits>

#include "core/db/ArrayHelper.h"
#include "core/db/DbEntry.h"
#include "core/db/IIndexedEntry.h"
#include "core/db/IndexedEntryHelper.h"

namespace Corvane::Core {

template <typename T>
class DbIndexedEntry : public DbEntry<T> {
public:
    // Once per table at start-up (the configuration root does it): every entry's Id becomes its index.
    void Init() {
        static_assert(std::is_base_of_v<IIndexedEntry, T>,
                      "DbIndexedEntry<T>: T must implement IIndexedEntry");
        IndexedEntryHelper::InitIndices(this->Data);
    }
    // Reorders the entries (see ArrayHelper::Shuffle) and numbers them again, so ids stay positions.
    void Shuffle() {
        Helpers::ArrayHelper::Shuffle(this->Data);
        Init();
    }
};

}  // namespace Corvane::Core
