/*
 * Hands out raw blocks by two routes and keeps live counts and byte totals per allocator kind.
 * Temp requests are served by one shared arena under a mutex and reclaimed together when the frame
 * ends, which also advances the epoch. Other requests go to malloc with a header placed just below
 * the returned pointer, and Free steps back to that header to find what to release and which
 * totals to lower. In debug builds the headers also form a linked list, which the leak report
 * walks to group blocks by label.
 */
#include "engine/jobs/Memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/jobs/FrameArena.h"

namespace Engine {

namespace {
// Relaxed ordering is enough here because the number is only a tally and no other data is
// published through it.
std::atomic<uint64_t> g_heapAllocations{0};
}  // namespace

void CountHeapAllocation() {
    g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
}

uint64_t Memory::HeapAllocationsMade() {
    return g_heapAllocations.load(std::memory_order_relaxed);
}

namespace {

constexpr uint32_t LiveMagic = 0x4A4F4253;  // "JOBS"
constexpr uint32_t FreedMagic = 0xDEADB10C;

// Sits right before every heap block; its size keeps the payload 16-byte aligned.
struct alignas(16) BlockHeader {
    // The address malloc returned, which free needs; the payload lies further in because of the
    // header and alignment padding.
    void* Raw;
    size_t Size;
    // Only the pointer is kept, so the text must still exist when the leak report reads it.
    const char* Label;
    BlockHeader* Prev;
    BlockHeader* Next;
    uint32_t Magic;
    Allocator Kind;
};
static_assert(sizeof(BlockHeader) % 16 == 0);

struct KindStats {
    std::atomic<int> Count{0};
    std::atomic<size_t> Bytes{0};
};

// Stats is indexed by the Allocator value itself, so this must grow with the enum; slot 0,
// Invalid, stays unused.
constexpr int KindCount = 4;

struct AllocatorState {
    KindStats Stats[KindCount];
    std::atomic<uint32_t> Epoch{1};
    std::mutex ArenaMutex;
    FrameArena Arena;
#ifdef PELLOW_DEBUG
    std::mutex SitesMutex;
    BlockHeader* Sites = nullptr;  // every live heap block, for the leak report
#endif
};

// Never destroyed: buffers released from static destructors at exit must still find it.
AllocatorState& Allocators() {
    static AllocatorState* state = new AllocatorState();
    return *state;
}

void ResetFrame() {
    Memory::EndFrame();
}

bool IsHeapKind(Allocator kind) {
    return kind == Allocator::TempJob || kind == Allocator::Persistent;
}

// Works only for power-of-two alignments, where align - 1 masks the low bits: 0x1009 with align 16
// becomes 0x1018, then 0x1010.
uintptr_t AlignAddressUp(uintptr_t value, size_t align) {
    return (value + align - 1) & ~(uintptr_t(align) - 1);
}

}  // namespace

const char* ToString(Allocator allocator) {
    switch (allocator) {
        case Allocator::Invalid:
            return "Invalid";
        case Allocator::Temp:
            return "Temp";
        case Allocator::TempJob:
            return "TempJob";
        case Allocator::Persistent:
            return "Persistent";
    }
    return "Unknown";
}

void* Memory::Allocate(size_t size, size_t align, Allocator allocator, const char* label) {
    PELLOW_JOBS_ASSERT(allocator != Allocator::Invalid, "allocation with the Invalid allocator");
    PELLOW_JOBS_ASSERT(align != 0 && (align & (align - 1)) == 0, "alignment must be a power of two");
    AllocatorState& state = Allocators();
    if (allocator == Allocator::Temp) {
        // The static initialiser runs once, on the first Temp request, so the frame reset is
        // registered a single time even if several threads arrive together.
        static const bool registered = (StaticResets::Register(&ResetFrame), true);
        (void)registered;
        void* ptr;
        {
            std::lock_guard lock(state.ArenaMutex);
            ptr = state.Arena.Allocate(size, align);
        }
        KindStats& stats = state.Stats[static_cast<int>(Allocator::Temp)];
        stats.Count.fetch_add(1, std::memory_order_relaxed);
        stats.Bytes.fetch_add(size, std::memory_order_relaxed);
        return ptr;
    }
    if (!IsHeapKind(allocator)) allocator = Allocator::Persistent;  // release builds: keep it sound

    // The header ends where the payload starts, so the payload needs at least the header's
    // alignment for the header to be aligned too.
    if (align < alignof(BlockHeader)) align = alignof(BlockHeader);
    // The extra align bytes cover the worst padding. With a 48-byte header, align 64 and raw at
    // 0x1000, the payload rounds up from 0x1030 to 0x1040 and the header sits at 0x1010.
    void* raw = std::malloc(sizeof(BlockHeader) + size + align);
    if (raw == nullptr) throw std::bad_alloc();
    CountHeapAllocation();
    const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
    unsigned char* payload =
        static_cast<unsigned char*>(raw) + (AlignAddressUp(at + sizeof(BlockHeader), align) - at);
    auto* header = reinterpret_cast<BlockHeader*>(payload - sizeof(BlockHeader));
    header->Raw = raw;
    header->Size = size;
    header->Label = label;
    header->Prev = nullptr;
    header->Next = nullptr;
    header->Magic = LiveMagic;
    header->Kind = allocator;

    KindStats& stats = state.Stats[static_cast<int>(allocator)];
    stats.Count.fetch_add(1, std::memory_order_relaxed);
    stats.Bytes.fetch_add(size, std::memory_order_relaxed);
#ifdef PELLOW_DEBUG
    {
        // New blocks go in at the head, so linking takes constant time; the mutex guards both the
        // head and the links of neighbouring blocks.
        std::lock_guard lock(state.SitesMutex);
        header->Next = state.Sites;
        if (state.Sites != nullptr) state.Sites->Prev = header;
        state.Sites = header;
    }
#endif
    return payload;
}

void Memory::Free(void* ptr, Allocator allocator) {
    if (ptr == nullptr || allocator == Allocator::Temp) return;
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(ptr) - sizeof(BlockHeader));
    PELLOW_JOBS_ASSERT(header->Magic != FreedMagic, "memory block freed twice");
    PELLOW_JOBS_ASSERT(header->Magic == LiveMagic, "freeing a pointer that Memory::Allocate did not return");
    PELLOW_JOBS_ASSERT(header->Kind == allocator, "memory block freed with another allocator than its own");
    AllocatorState& state = Allocators();
    // The kind comes from the header rather than the argument, so the totals lowered are the ones
    // Allocate raised.
    KindStats& stats = state.Stats[static_cast<int>(header->Kind)];
    stats.Count.fetch_sub(1, std::memory_order_relaxed);
    stats.Bytes.fetch_sub(header->Size, std::memory_order_relaxed);
#ifdef PELLOW_DEBUG
    {
        std::lock_guard lock(state.SitesMutex);
        // A null Prev marks the head of the list, so the head pointer itself has to move on.
        if (header->Prev != nullptr)
            header->Prev->Next = header->Next;
        else
            state.Sites = header->Next;
        if (header->Next != nullptr) header->Next->Prev = header->Prev;
    }
#endif
    header->Magic = FreedMagic;
    std::free(header->Raw);
}

void Memory::EndFrame() {
    AllocatorState& state = Allocators();
    {
        std::lock_guard lock(state.ArenaMutex);
        state.Arena.Reset();
        // Advanced under the arena lock, so no Temp block can be carved out between the reset and
        // the new epoch. The release pairs with the acquire load in FrameEpoch.
        state.Epoch.fetch_add(1, std::memory_order_release);
    }
    // Free returns early for Temp and never lowers these totals, so they are cleared here.
    KindStats& stats = state.Stats[static_cast<int>(Allocator::Temp)];
    stats.Count.store(0, std::memory_order_relaxed);
    stats.Bytes.store(0, std::memory_order_relaxed);
}

uint32_t Memory::FrameEpoch() {
    return Allocators().Epoch.load(std::memory_order_acquire);
}

int Memory::LiveAllocations(Allocator allocator) {
    if (allocator == Allocator::Invalid) return 0;
    return Allocators().Stats[static_cast<int>(allocator)].Count.load(std::memory_order_relaxed);
}

size_t Memory::LiveBytes(Allocator allocator) {
    if (allocator == Allocator::Invalid) return 0;
    return Allocators().Stats[static_cast<int>(allocator)].Bytes.load(std::memory_order_relaxed);
}

int Memory::ReportLeaks() {
    AllocatorState& state = Allocators();
    int total = 0;
    // Temp is left out because its blocks belong to the arena and are not freed singly.
    for (Allocator kind : {Allocator::Persistent, Allocator::TempJob}) {
        const int count = LiveAllocations(kind);
        if (count <= 0) continue;
        total += count;
        std::ostringstream line;
        line << ToString(kind) << " memory still allocated at shutdown: " << count << " block(s), "
             << LiveBytes(kind) << " bytes";
#ifdef PELLOW_DEBUG
        // Keyed by label text, so equal labels at different addresses share one entry: three
        // blocks labelled Vertices print as Vertices x3, and names come out sorted.
        std::map<std::string, int> sites;
        {
            std::lock_guard lock(state.SitesMutex);
            for (const BlockHeader* h = state.Sites; h != nullptr; h = h->Next)
                if (h->Kind == kind) ++sites[h->Label != nullptr ? h->Label : "(unlabelled)"];
        }
        line << " from";
        for (const auto& [label, n] : sites)
            line << ' ' << label << " x" << n;
#endif
        Log::Warning(line.str());
    }
    (void)state;
    return total;
}

void Memory::AssertFailed(const char* expression, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, expression);
    std::fflush(stderr);
    std::abort();
}

}  // namespace Engine
