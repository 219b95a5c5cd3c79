// A bump allocator for memory that lives exactly one frame: allocation is a pointer bump inside a
// chain of blocks, and Reset() hands everything back at once.
//
// When a frame needs more than one block, Reset() replaces the chain with one block as large as the
// whole chain was, so a steady frame allocates nothing from the heap after the first frames.
// Not thread-safe on its own: Memory wraps the process-wide arena in a lock.
#pragma once

#include <cstddef>

namespace Engine {

// Counts one heap block for Memory::HeapAllocationsMade.
void CountHeapAllocation();

class FrameArena {
public:
    static constexpr size_t DefaultBlockSize = size_t{64} * 1024;

    explicit FrameArena(size_t blockSize = DefaultBlockSize);
    ~FrameArena();
    FrameArena(const FrameArena&) = delete;
    FrameArena& operator=(const FrameArena&) = delete;

    // `align` is a power of two. A size-0 request still returns a distinct pointer.
    void* Allocate(size_t size, size_t align);
    // Every pointer handed out so far becomes invalid.
    void Reset();

    size_t BytesUsed() const { return _bytesUsed; }
    // Bytes held in blocks, used or not.
    size_t Capacity() const;
    int BlockCount() const;

private:
    struct Block {
        Block* Next;
        size_t Size;  // usable bytes after the header
        size_t Used;
    };

    Block* NewBlock(size_t size);
    void FreeAll();

    Block* _first = nullptr;    // chain, oldest first
    Block* _current = nullptr;  // the block being bumped
    size_t _blockSize;
    size_t _bytesUsed = 0;
};

}  // namespace Engine
