// A growable buffer of trivially copyable elements that worker jobs may read and write.
//
// A JobList is a handle to a shared header (elements, length, capacity), so every copy sees the
// Adds and Removes made through any other copy, growth included. The owner disposes it once; a
// default-constructed handle owns nothing and Dispose() on it does nothing. Growth doubles the
// capacity; nothing else allocates. Adding is not safe from several threads at once: a parallel
// job writes to distinct indices of a list that was sized before the job was scheduled.
//
// Usage:
//   Engine::JobList<int> ids(64, Engine::Allocator::Persistent);
//   ids.Add(7);
//   ids.RemoveAtSwapBack(0);
//   ids.Dispose();
//
// Errors: debug builds assert on an index out of range, on use of an uncreated list and on use of
// a Temp list after the frame it was made in has ended.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <type_traits>

#include "engine/jobs/Memory.h"

namespace Engine {

template <typename T>
class JobList {
    static_assert(std::is_trivially_copyable_v<T>, "job buffers hold trivially copyable elements only");

public:
    JobList() = default;
    explicit JobList(int initialCapacity, Allocator allocator, const char* label = "JobList") {
        PELLOW_JOBS_ASSERT(allocator != Allocator::Invalid, "JobList needs an allocator");
        _header = static_cast<Header*>(Memory::Allocate(sizeof(Header), alignof(Header), allocator, label));
        _header->Items = nullptr;
        _header->Length = 0;
        _header->Capacity = 0;
        _header->Label = label;
        _allocator = allocator;
        _epoch = allocator == Allocator::Temp ? Memory::FrameEpoch() : 0;
        Reserve(std::max(initialCapacity, 1));
    }

    bool IsCreated() const { return _header != nullptr; }
    int Length() const { return _header == nullptr ? 0 : _header->Length; }
    int Capacity() const { return _header == nullptr ? 0 : _header->Capacity; }
    Allocator GetAllocator() const { return _allocator; }

    T& operator[](int index) const {
        CheckAlive();
        PELLOW_JOBS_ASSERT(index >= 0 && index < _header->Length, "JobList index out of range");
        return _header->Items[index];
    }

    T* GetUnsafePtr() const {
        CheckAlive();
        return _header->Items;
    }
    T* begin() const { return _header == nullptr ? nullptr : GetUnsafePtr(); }
    T* end() const { return begin() + Length(); }
    std::span<T> AsSpan() const { return {begin(), static_cast<size_t>(Length())}; }

    void Add(const T& value) const {
        CheckAlive();
        const T copy = value;  // `value` may live in this list's storage, which growth frees
        if (_header->Length == _header->Capacity) Reserve(_header->Capacity * 2);
        _header->Items[_header->Length++] = copy;
    }

    void AddRange(std::span<const T> values) const {
        CheckAlive();
        if (values.empty()) return;
        const int needed = _header->Length + static_cast<int>(values.size());
        // The old storage is freed only after the copy, so a range taken from this very list stays
        // readable while the list grows.
        T* old = needed > _header->Capacity ? Grow(std::max(needed, _header->Capacity * 2)) : nullptr;
        std::memmove(static_cast<void*>(_header->Items + _header->Length), values.data(),
                     values.size_bytes());
        _header->Length = needed;
        Memory::Free(old, _allocator);
    }
    void AddRange(const T* values, int count) const { AddRange(std::span<const T>(values, count)); }

    // Order is not kept: the last element takes the removed one's place.
    void RemoveAtSwapBack(int index) const {
        CheckAlive();
        PELLOW_JOBS_ASSERT(index >= 0 && index < _header->Length, "JobList index out of range");
        _header->Items[index] = _header->Items[_header->Length - 1];
        --_header->Length;
    }

    // Order is kept: the elements after `index` move down by one.
    void RemoveAt(int index) const {
        CheckAlive();
        PELLOW_JOBS_ASSERT(index >= 0 && index < _header->Length, "JobList index out of range");
        std::memmove(static_cast<void*>(_header->Items + index), _header->Items + index + 1,
                     sizeof(T) * static_cast<size_t>(_header->Length - index - 1));
        --_header->Length;
    }

    void Clear() const {
        CheckAlive();
        _header->Length = 0;
    }

    // Sets the length; new elements are zeroed unless asked otherwise.
    void Resize(int length, ClearOption clear = ClearOption::ClearMemory) const {
        CheckAlive();
        PELLOW_JOBS_ASSERT(length >= 0, "negative JobList length");
        if (length < 0) length = 0;
        if (length > _header->Capacity) Reserve(std::max(length, _header->Capacity * 2));
        if (clear == ClearOption::ClearMemory && length > _header->Length)
            std::memset(static_cast<void*>(_header->Items + _header->Length), 0,
                        sizeof(T) * static_cast<size_t>(length - _header->Length));
        _header->Length = length;
    }

    // Grows the storage to hold at least `capacity` elements; never shrinks.
    void Reserve(int capacity) const {
        CheckAlive();
        if (capacity > _header->Capacity) Memory::Free(Grow(capacity), _allocator);
    }

    void Dispose() {
        if (_header != nullptr) {
            Memory::Free(_header->Items, _allocator);
            Memory::Free(_header, _allocator);
        }
        *this = JobList();
    }

private:
    struct Header {
        T* Items;
        int Length;
        int Capacity;
        const char* Label;
    };

    // Moves the elements into new storage of `capacity` and returns the old storage for the caller
    // to free.
    T* Grow(int capacity) const {
        T* items = static_cast<T*>(Memory::Allocate(sizeof(T) * static_cast<size_t>(capacity), alignof(T),
                                                    _allocator, _header->Label));
        if (_header->Length > 0)
            std::memcpy(static_cast<void*>(items), _header->Items,
                        sizeof(T) * static_cast<size_t>(_header->Length));
        T* old = _header->Items;
        _header->Items = items;
        _header->Capacity = capacity;
        return old;
    }

    void CheckAlive() const {
        PELLOW_JOBS_ASSERT(_header != nullptr, "JobList used before it was created or after Dispose");
        PELLOW_JOBS_ASSERT(_allocator != Allocator::Temp || _epoch == Memory::FrameEpoch(),
                           "Temp JobList used after the frame it was made in");
    }

    Header* _header = nullptr;
    Allocator _allocator = Allocator::Invalid;
    uint32_t _epoch = 0;
};

}  // namespace Engine
