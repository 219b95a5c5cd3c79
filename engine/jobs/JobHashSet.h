// A hash set of trivially copyable values that worker jobs may read (and, from one job at a time,
// write): open addressing with linear probing in one block, so lookups touch no other memory.
//
// Like the other job buffers it is a handle: copies share the set, the owner disposes it once,
// and a default-constructed handle owns nothing (Dispose() on it does nothing). The set grows by
// doubling when three quarters of its slots are used; nothing else allocates.
//
// The default hash mixes integers, enums and pointers and hashes the bytes of other types whose
// bytes are their value (no padding, no floats); any other type passes its own Hash and Equal.
//
// Usage:
//   Engine::JobHashSet<int> touched(64, Engine::Allocator::TempJob);
//   if (touched.Add(cell)) { ... first time ... }
//   for (int cell : touched) { ... }     // slot order, not insertion order
//   touched.Dispose();
//
// Errors: debug builds assert on use of an uncreated set and on use of a Temp set after its frame.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "engine/jobs/Memory.h"

namespace Engine {

template <typename T>
struct JobHash {
    static uint64_t Mix(uint64_t x) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ULL;
        x ^= x >> 33;
        return x;
    }

    uint64_t operator()(const T& value) const {
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            return Mix(static_cast<uint64_t>(value));
        } else if constexpr (std::is_pointer_v<T>) {
            return Mix(reinterpret_cast<uintptr_t>(value));
        } else {
            static_assert(std::has_unique_object_representations_v<T>,
                          "this type's bytes are not its value: give JobHashSet a Hash and an Equal");
            const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
            uint64_t hash = 14695981039346656037ULL;
            for (size_t i = 0; i < sizeof(T); ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ULL;
            return Mix(hash);
        }
    }
};

template <typename T>
struct JobEqual {
    bool operator()(const T& a, const T& b) const {
        if constexpr (std::equality_comparable<T>)
            return a == b;
        else
            return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
};

template <typename T, typename Hash = JobHash<T>, typename Equal = JobEqual<T>>
class JobHashSet {
    static_assert(std::is_trivially_copyable_v<T>, "job buffers hold trivially copyable elements only");

    enum : uint8_t { Empty = 0, Full = 1, Removed = 2 };

    struct Header {
        T* Keys;
        uint8_t* States;
        int Count;     // full slots
        int Used;      // full and removed slots: what probing has to walk over
        int Capacity;  // a power of two
        const char* Label;
    };

public:
    class Iterator {
    public:
        Iterator(const Header* header, int slot) : _header(header), _slot(slot) { SkipFree(); }
        const T& operator*() const { return _header->Keys[_slot]; }
        Iterator& operator++() {
            ++_slot;
            SkipFree();
            return *this;
        }
        bool operator==(const Iterator& other) const { return _slot == other._slot; }

    private:
        void SkipFree() {
            while (_header != nullptr && _slot < _header->Capacity && _header->States[_slot] != Full)
                ++_slot;
        }
        const Header* _header;
        int _slot;
    };

    JobHashSet() = default;
    JobHashSet(int initialCapacity, Allocator allocator, const char* label = "JobHashSet") {
        PELLOW_JOBS_ASSERT(allocator != Allocator::Invalid, "JobHashSet needs an allocator");
        _header = static_cast<Header*>(Memory::Allocate(sizeof(Header), alignof(Header), allocator, label));
        *_header = Header{nullptr, nullptr, 0, 0, 0, label};
        _allocator = allocator;
        _epoch = allocator == Allocator::Temp ? Memory::FrameEpoch() : 0;
        // Room for the asked count below the load limit.
        int slots = 8;
        while (slots * 3 / 4 < initialCapacity)
            slots *= 2;
        Rehash(slots);
    }

    bool IsCreated() const { return _header != nullptr; }
    int Count() const { return _header == nullptr ? 0 : _header->Count; }
    int Capacity() const { return _header == nullptr ? 0 : _header->Capacity * 3 / 4; }
    Allocator GetAllocator() const { return _allocator; }

    // True when `value` was not in the set yet.
    bool Add(const T& value) const {
        CheckAlive();
        if ((_header->Used + 1) * 4 > _header->Capacity * 3) {
            // Mostly tombstones: rebuild in place; otherwise double.
            Rehash(_header->Count * 2 >= _header->Capacity / 2 ? _header->Capacity * 2 : _header->Capacity);
        }
        const uint64_t hash = Hash{}(value);
        const int mask = _header->Capacity - 1;
        int firstRemoved = -1;
        for (int slot = static_cast<int>(hash) & mask;; slot = (slot + 1) & mask) {
            const uint8_t state = _header->States[slot];
            if (state == Empty) {
                const bool reuse = firstRemoved >= 0;
                const int target = reuse ? firstRemoved : slot;
                _header->Keys[target] = value;
                _header->States[target] = Full;
                ++_header->Count;
                if (!reuse) ++_header->Used;
                return true;
            }
            if (state == Removed) {
                if (firstRemoved < 0) firstRemoved = slot;
            } else if (Equal{}(_header->Keys[slot], value)) {
                return false;
            }
        }
    }

    bool Contains(const T& value) const { return _header != nullptr && Find(value) >= 0; }

    // True when `value` was in the set.
    bool Remove(const T& value) const {
        if (_header == nullptr) return false;
        const int slot = Find(value);
        if (slot < 0) return false;
        _header->States[slot] = Removed;
        --_header->Count;
        return true;
    }

    void Clear() const {
        CheckAlive();
        std::memset(_header->States, Empty, static_cast<size_t>(_header->Capacity));
        _header->Count = 0;
        _header->Used = 0;
    }

    Iterator begin() const {
        if (_header != nullptr) CheckAlive();
        return Iterator(_header, 0);
    }
    Iterator end() const { return Iterator(nullptr, _header == nullptr ? 0 : _header->Capacity); }

    void Dispose() {
        if (_header != nullptr) {
            Memory::Free(_header->Keys, _allocator);
            Memory::Free(_header, _allocator);
        }
        *this = JobHashSet();
    }

private:
    int Find(const T& value) const {
        CheckAlive();
        const int mask = _header->Capacity - 1;
        for (int slot = static_cast<int>(Hash{}(value)) & mask, probes = 0; probes < _header->Capacity;
             slot = (slot + 1) & mask, ++probes) {
            const uint8_t state = _header->States[slot];
            if (state == Empty) return -1;
            if (state == Full && Equal{}(_header->Keys[slot], value)) return slot;
        }
        return -1;
    }

    // Moves every value into a fresh block of `slots` slots (keys, then one state byte per slot).
    void Rehash(int slots) const {
        Header& h = *_header;
        const size_t keyBytes = sizeof(T) * static_cast<size_t>(slots);
        auto* block = static_cast<unsigned char*>(
            Memory::Allocate(keyBytes + static_cast<size_t>(slots), alignof(T), _allocator, h.Label));
        T* oldKeys = h.Keys;
        uint8_t* oldStates = h.States;
        const int oldCapacity = h.Capacity;
        h.Keys = reinterpret_cast<T*>(block);
        h.States = block + keyBytes;
        h.Capacity = slots;
        h.Count = 0;
        h.Used = 0;
        std::memset(h.States, Empty, static_cast<size_t>(slots));
        const int mask = slots - 1;
        for (int i = 0; i < oldCapacity; ++i) {
            if (oldStates[i] != Full) continue;
            int slot = static_cast<int>(Hash{}(oldKeys[i])) & mask;
            while (h.States[slot] != Empty)
                slot = (slot + 1) & mask;
            h.Keys[slot] = oldKeys[i];
            h.States[slot] = Full;
            ++h.Count;
            ++h.Used;
        }
        Memory::Free(oldKeys, _allocator);
    }

    void CheckAlive() const {
        PELLOW_JOBS_ASSERT(_header != nullptr, "JobHashSet used before it was created or after Dispose");
        PELLOW_JOBS_ASSERT(_allocator != Allocator::Temp || _epoch == Memory::FrameEpoch(),
                           "Temp JobHashSet used after the frame it was made in");
    }

    Header* _header = nullptr;
    Allocator _allocator = Allocator::Invalid;
    uint32_t _epoch = 0;
};

}  // namespace Engine
