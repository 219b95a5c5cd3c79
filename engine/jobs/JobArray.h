// A fixed-length buffer of trivially copyable elements that worker jobs may read and write.
//
// A JobArray is a handle: copies share the same storage, the owner disposes it once, and a
// default-constructed handle owns nothing (IsCreated() is false, Dispose() does nothing). Dispose
// resets only the handle it is called on; other copies then dangle, as with any raw pointer.
//
// Usage:
//   Engine::JobArray<float> heights(count, Engine::Allocator::Persistent);
//   heights[3] = 1.f;                 // through any copy, e.g. one held by a job
//   heights.Dispose();
//
// Errors: debug builds assert on an index out of range, on use of an uncreated array and on use
// of a Temp array after the frame it was made in has ended.
#pragma once

#include <cstring>
#include <span>
#include <type_traits>

#include "engine/jobs/Memory.h"

namespace Engine {

template <typename T>
class JobArray {
    static_assert(std::is_trivially_copyable_v<T>, "job buffers hold trivially copyable elements only");

public:
    JobArray() = default;
    JobArray(int length, Allocator allocator, ClearOption clear = ClearOption::ClearMemory,
             const char* label = "JobArray") {
        PELLOW_JOBS_ASSERT(length >= 0, "negative JobArray length");
        PELLOW_JOBS_ASSERT(allocator != Allocator::Invalid, "JobArray needs an allocator");
        if (length < 0) length = 0;
        const size_t bytes = sizeof(T) * static_cast<size_t>(length);
        _buffer = static_cast<T*>(Memory::Allocate(bytes, alignof(T), allocator, label));
        if (clear == ClearOption::ClearMemory && bytes > 0)
            std::memset(static_cast<void*>(_buffer), 0, bytes);
        _length = length;
        _allocator = allocator;
        _epoch = allocator == Allocator::Temp ? Memory::FrameEpoch() : 0;
    }

    bool IsCreated() const { return _buffer != nullptr; }
    int Length() const { return _length; }
    Allocator GetAllocator() const { return _allocator; }

    // Like std::span, constness of the handle says nothing about the elements: a job copied into a
    // const slot still writes through its array.
    T& operator[](int index) const {
        CheckAlive();
        PELLOW_JOBS_ASSERT(index >= 0 && index < _length, "JobArray index out of range");
        return _buffer[index];
    }

    T* GetUnsafePtr() const {
        CheckAlive();
        return _buffer;
    }
    T* begin() const { return _length == 0 ? _buffer : GetUnsafePtr(); }
    T* end() const { return begin() + _length; }
    std::span<T> AsSpan() const { return {begin(), static_cast<size_t>(_length)}; }

    // Copies every element of `source`, whose length must equal this array's.
    void CopyFrom(const JobArray<T>& source) const { CopyFrom(source.AsSpan()); }
    void CopyFrom(std::span<const T> source) const {
        PELLOW_JOBS_ASSERT(static_cast<int>(source.size()) == _length, "JobArray.CopyFrom length mismatch");
        if (!source.empty())
            std::memmove(static_cast<void*>(GetUnsafePtr()), source.data(), source.size_bytes());
    }

    void Dispose() {
        if (_buffer != nullptr) Memory::Free(_buffer, _allocator);
        *this = JobArray();
    }

private:
    void CheckAlive() const {
        PELLOW_JOBS_ASSERT(_buffer != nullptr, "JobArray used before it was created or after Dispose");
        PELLOW_JOBS_ASSERT(_allocator != Allocator::Temp || _epoch == Memory::FrameEpoch(),
                           "Temp JobArray used after the frame it was made in");
    }

    T* _buffer = nullptr;
    int _length = 0;
    Allocator _allocator = Allocator::Invalid;
    uint32_t _epoch = 0;
};

}  // namespace Engine
