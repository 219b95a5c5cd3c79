// The one operation by which a table entry learns its position: ids are indices, handed out once at
// start-up so that run-time records can name their description by a plain integer.
#pragma once

namespace Corvane::Core {

class IIndexedEntry {
public:
    virtual ~IIndexedEntry() = default;
    // Implementers store `id` as their read-only Id and do nothing else.
    virtual void InitIndex(int id) = 0;
};

}  // namespace Corvane::Core
