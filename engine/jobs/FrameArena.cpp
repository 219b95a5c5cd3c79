/*
 * Serves allocations by moving an offset through malloc'ed blocks, each with its header at the
 * front. Allocate adds a block when the current one is full, and Reset rewinds, first merging a
 * chain into one block. Single allocations are never freed, and no destructors run.
 */
#include "engine/jobs/FrameArena.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace Engine {

namespace {
constexpr size_t HeaderSpace = 64;  // keeps the first payload byte generously aligned

uintptr_t AlignUp(uintptr_t value, size_t align) {
    // Works only for powers of two: 70 aligned to 16 is 85 with the low four bits cleared, 80.
    return (value + align - 1) & ~(uintptr_t(align) - 1);
}
}  // namespace

FrameArena::FrameArena(size_t blockSize) : _blockSize(blockSize < 1024 ? 1024 : blockSize) {}

FrameArena::~FrameArena() {
    FreeAll();
}

FrameArena::Block* FrameArena::NewBlock(size_t size) {
    void* raw = std::malloc(HeaderSpace + size);
    if (raw == nullptr) throw std::bad_alloc();
    CountHeapAllocation();
    auto* block = static_cast<Block*>(raw);
    block->Next = nullptr;
    block->Size = size;
    block->Used = 0;
    return block;
}

void FrameArena::FreeAll() {
    for (Block* block = _first; block != nullptr;) {
        Block* next = block->Next;
        std::free(block);
        block = next;
    }
    _first = _current = nullptr;
}

void* FrameArena::Allocate(size_t size, size_t align) {
    if (align == 0) align = 1;
    const size_t request = size == 0 ? 1 : size;
    for (;;) {
        if (_current != nullptr) {
            auto* base = reinterpret_cast<unsigned char*>(_current) + HeaderSpace;
            // The address itself is aligned, not the offset, because malloc may place the block on
            // a weaker boundary than align asks for.
            const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(base) + _current->Used, align);
            const size_t offset = static_cast<size_t>(start - reinterpret_cast<uintptr_t>(base));
            const size_t end = offset + request;
            if (end <= _current->Size) {
                // Counts alignment padding too, but not the tail left unused in an earlier block.
                _bytesUsed += end - _current->Used;
                _current->Used = end;
                return base + offset;
            }
        }
        // Padding is at most align - 1 bytes, so the request fits the new block on the next pass.
        const size_t needed = request + align;
        Block* block = NewBlock(needed > _blockSize ? needed : _blockSize);
        if (_current == nullptr)
            _first = block;
        else
            _current->Next = block;
        _current = block;
    }
}

void FrameArena::Reset() {
    // Capacity must be read before FreeAll empties the chain. Two blocks of 64 KiB become one of
    // 128 KiB.
    if (_first != nullptr && _first->Next != nullptr) {
        // The frame overflowed its first block: next time give it all the room in one piece.
        const size_t total = Capacity();
        FreeAll();
        _first = NewBlock(total);
    }
    if (_first != nullptr) _first->Used = 0;
    _current = _first;
    _bytesUsed = 0;
}

size_t FrameArena::Capacity() const {
    size_t total = 0;
    for (const Block* block = _first; block != nullptr; block = block->Next)
        total += block->Size;
    return total;
}

int FrameArena::BlockCount() const {
    int count = 0;
    for (const Block* block = _first; block != nullptr; block = block->Next)
        ++count;
    return count;
}

}  // namespace Engine
