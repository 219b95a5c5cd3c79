/*
 * Keeps one process-wide table of slots, each pairing an object pointer with a generation, and
 * hands out index plus generation as a handle. Allocate and Release change the table under its
 * mutex, while Resolve reads the atomics without a lock. A handle resolves as long as its
 * generation equals the slot's, and Release changes the slot's.
 */
#include "engine/scene/HandleTable.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"

namespace Engine {

namespace {

struct Slot {
    std::atomic<SceneObject*> Object{nullptr};
    std::atomic<uint32_t> Generation{1};
};

constexpr uint32_t ChunkBits = 12;
constexpr uint32_t ChunkSize = 1u << ChunkBits;
constexpr uint32_t MaxChunks = 4096;  // 16M objects alive at once

struct Table {
    // Chunks never move, so a worker job may resolve while the main thread adds chunks.
    std::array<std::atomic<Slot*>, MaxChunks> Chunks{};
    // Guards Free, Next and Live, and the creation of chunks.
    std::mutex Mutex;
    std::vector<uint32_t> Free;
    uint32_t Next = 1;  // index 0 is "none"
    int Live = 0;
};

Table& GetTable() {
    // Never destroyed: objects of static lifetime may still release their slots at exit.
    static Table* table = new Table;
    return *table;
}

// The high bits pick the chunk and the low 12 bits the slot in it: index 5000 is chunk 1, slot
// 904. The caller must keep the index below MaxChunks * ChunkSize, since the chunk number is not
// checked here.
Slot* Find(Table& table, uint32_t index) {
    Slot* chunk = table.Chunks[index >> ChunkBits].load(std::memory_order_acquire);
    return chunk ? &chunk[index & (ChunkSize - 1)] : nullptr;
}

}  // namespace

Handle HandleTable::Allocate(SceneObject* object) {
    Table& table = GetTable();
    std::lock_guard lock(table.Mutex);
    uint32_t index;
    if (!table.Free.empty()) {
        index = table.Free.back();
        table.Free.pop_back();
    } else {
        index = table.Next++;
        const uint32_t chunk = index >> ChunkBits;
        if (chunk >= MaxChunks) {
            Log::Error("HandleTable: more than ", MaxChunks * ChunkSize, " scene objects alive");
            std::abort();
        }
        // The release store publishes the chunk after its slots are constructed, so a Resolve that
        // sees the pointer also sees their starting generation of 1.
        if (!table.Chunks[chunk].load())
            table.Chunks[chunk].store(new Slot[ChunkSize], std::memory_order_release);
    }
    Slot* slot = Find(table, index);
    slot->Object.store(object, std::memory_order_release);
    ++table.Live;
    return Handle{index, slot->Generation.load(std::memory_order_relaxed)};
}

void HandleTable::Release(Handle handle) {
    if (handle.IsNone()) return;
    Table& table = GetTable();
    std::lock_guard lock(table.Mutex);
    Slot* slot = Find(table, handle.Index);
    if (!slot || slot->Generation.load(std::memory_order_relaxed) != handle.Generation) return;
    slot->Object.store(nullptr, std::memory_order_release);
    uint32_t next = handle.Generation + 1;
    if (next == 0) next = 1;  // a wrapped generation must never match a zero handle
    slot->Generation.store(next, std::memory_order_release);
    // The slot already carries its new generation here, so the next Allocate that reuses this
    // index gives a handle that differs from the one released.
    table.Free.push_back(handle.Index);
    --table.Live;
}

SceneObject* HandleTable::Resolve(Handle handle) {
    // The bound comes first because Find would index past Chunks; an index whose chunk was never
    // made gives nullptr through Find.
    if (handle.IsNone() || (handle.Index >> ChunkBits) >= MaxChunks) return nullptr;
    Slot* slot = Find(GetTable(), handle.Index);
    if (!slot || slot->Generation.load(std::memory_order_acquire) != handle.Generation) return nullptr;
    return slot->Object.load(std::memory_order_acquire);
}

int HandleTable::LiveCount() {
    Table& table = GetTable();
    std::lock_guard lock(table.Mutex);
    return table.Live;
}

}  // namespace Engine
