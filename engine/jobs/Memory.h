// Raw memory behind the job buffers, in three kinds: Persistent and TempJob come from the heap and
// are tracked so a leak shows at shutdown; Temp comes from a per-frame arena that the host resets
// after every frame, so frame-temporary payloads cost a pointer bump and die with their frame.
//
// What it does not do: it does not free Temp blocks one by one (Free is a no-op for Temp), it does
// not check that a Temp pointer is still in its frame (the buffers do that in debug builds through
// FrameEpoch()), and it does not pool heap blocks.
//
// Usage:
//   void* p = Engine::Memory::Allocate(bytes, alignof(T), Engine::Allocator::TempJob, "Vertices");
//   Engine::Memory::Free(p, Engine::Allocator::TempJob);
//   Engine::Memory::EndFrame();        // the host, once per frame, after the frame step
//   Engine::Memory::ReportLeaks();     // the host, at shutdown: one log line per leaking kind
//
// Errors: programmer errors (Invalid allocator, freeing a pointer not from Allocate) assert in
// debug builds. Allocate never returns null: running out of memory throws std::bad_alloc. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine {

enum class Allocator : uint8_t { Invalid = 0, Temp, TempJob, Persistent };
enum class ClearOption : uint8_t { ClearMemory, UninitializedMemory };

const char* ToString(Allocator allocator);

class Memory {
public:
    // A size-0 request still returns a unique, aligned pointer. `label` names the allocation site
    // in leak reports (debug builds keep it); it must outlive the allocation (a string literal).
    static void* Allocate(size_t size, size_t align, Allocator allocator, const char* label = nullptr);
    // Null is ignored; Temp blocks are reclaimed by EndFrame, so freeing one does nothing.
    static void Free(void* ptr, Allocator allocator);

    // Ends the frame: every Temp block handed out so far becomes invalid and the arena is reused.
    static void EndFrame();
    // Advances on every EndFrame; a Temp buffer compares the epoch it was made in with this one.
    static uint32_t FrameEpoch();

    // Every heap block ever taken: Persistent and TempJob blocks and the frame arena's own blocks.
    // The allocation test reads it around steady-play frames.
    static uint64_t HeapAllocationsMade();
    // Heap kinds: blocks not yet freed. Temp: blocks handed out in the current frame.
    static int LiveAllocations(Allocator allocator);
    static size_t LiveBytes(Allocator allocator);
    // Logs one line per heap kind that still holds blocks (count, bytes and, in debug builds, the
    // labels of the sites); returns the number of blocks still allocated.
    static int ReportLeaks();

    // Used by the assert macro below; prints the message and aborts.
    [[noreturn]] static void AssertFailed(const char* expression, const char* message, const char* file,
                                          int line);
};

}  // namespace Engine

#ifdef PELLOW_DEBUG
#define PELLOW_JOBS_ASSERT(condition, message)                                                     \
    do {                                                                                           \
        if (!(condition)) ::Engine::Memory::AssertFailed(#condition, message, __FILE__, __LINE__); \
    } while (false)
#else
#define PELLOW_JOBS_ASSERT(condition, message) \
    do {                                       \
    } while (false)
#endif
