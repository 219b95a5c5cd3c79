// What a pool calls to make a fresh object when its stack of idle objects is empty.
#pragma once

namespace Corvane::Core {

template <typename TKey, typename TData = TKey>
class IPoolAllocator {
public:
    virtual ~IPoolAllocator() = default;
    virtual TData Allocate() const = 0;
};

}  // namespace Corvane::Core
