// The first-in-first-out queue behind an event channel: a ring buffer that doubles when full and
// never shrinks, so after the first busy frames pushing and pulling allocate nothing.
// Main thread only.
#pragma once

#include <memory>
#include <utility>

namespace Tessel::Pellow::Framework {

template <typename T>
class EventQueue {
public:
    EventQueue() = default;
    explicit EventQueue(int capacity) { Reserve(capacity); }
    ~EventQueue() {
        Clear();
        if (_items) std::allocator<T>().deallocate(_items, static_cast<std::size_t>(_capacity));
    }
    // Channels share one queue by pointer; a copied queue would silently split the message flow.
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    int Count() const { return _count; }
    bool IsEmpty() const { return _count == 0; }
    int Capacity() const { return _capacity; }

    template <typename U>
    void Enqueue(U&& value) {
        if (_count == _capacity) Reserve(_capacity == 0 ? InitialCapacity : _capacity * 2);
        std::construct_at(_items + Slot(_count), std::forward<U>(value));
        ++_count;
    }

    // Removes the head into `value`; false (and `value` untouched) when empty.
    bool TryDequeue(T& value) {
        if (_count == 0) return false;
        T* head = _items + _head;
        value = std::move(*head);
        std::destroy_at(head);
        _head = (_head + 1) & (_capacity - 1);
        --_count;
        return true;
    }

    // Keeps the storage: a channel emptied every frame refills without allocating.
    void Clear() {
        for (int i = 0; i < _count; ++i)
            std::destroy_at(_items + Slot(i));
        _head = 0;
        _count = 0;
    }

    // Grows the storage to at least `capacity` slots (rounded up to a power of two).
    void Reserve(int capacity) {
        if (capacity <= _capacity) return;
        int newCapacity = _capacity == 0 ? 1 : _capacity;
        while (newCapacity < capacity)
            newCapacity *= 2;
        T* items = std::allocator<T>().allocate(static_cast<std::size_t>(newCapacity));
        for (int i = 0; i < _count; ++i) {
            T* from = _items + Slot(i);
            std::construct_at(items + i, std::move(*from));
            std::destroy_at(from);
        }
        if (_items) std::allocator<T>().deallocate(_items, static_cast<std::size_t>(_capacity));
        _items = items;
        _capacity = newCapacity;
        _head = 0;
    }

    // Room a queue starts with; the process-wide channels take it at start-up, so the first event of
    // a kind pushed in play does not allocate.
    static constexpr int InitialCapacity = 8;

private:
    int Slot(int offset) const { return (_head + offset) & (_capacity - 1); }

    T* _items = nullptr;
    int _capacity = 0;
    int _head = 0;
    int _count = 0;
};

}  // namespace Tessel::Pellow::Framework
