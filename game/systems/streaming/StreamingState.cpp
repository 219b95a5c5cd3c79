/*
 * Teardown for the streaming buffers. Dispose settles the reads still under way, then empties both
 * result maps through one helper that frees the buffers, the lists and the map entries.
 */
#include "game/systems/streaming/StreamingState.h"

#include "core/EngineHelper.h"
#include "engine/jobs/Memory.h"

namespace Tessel::Pellow::Systems {

namespace {

void ReleaseResults(std::map<StreamingSource, Engine::JobList<StreamingResult>>& results) {
    for (auto& [source, list] : results) {
        // The list holds bare pointers, so the buffers go before the list that is the way to reach
        // them.
        for (const StreamingResult& result : list)
            Engine::Memory::Free(result.Buffer, Engine::Allocator::Persistent);
        Corvane::Core::EngineHelper::SafeRelease(list);
    }
    // Without entries left, a second pass over the same map has nothing to free.
    results.clear();
}

}  // namespace

StreamingState::StreamingState()
    : PendingRequests(1, Engine::Allocator::Persistent, "StreamingState.PendingRequests") {}

void StreamingState::Dispose() {
    if (PendingRequests.IsCreated()) {
        for (StreaminResource& pending : PendingRequests) {
            // Disposing the handle returns only once no I/O thread can touch the buffer any more.
            pending.Handle.Dispose();
            Engine::Memory::Free(pending.Command.Buffer, Engine::Allocator::Persistent);
        }
    }
    Corvane::Core::EngineHelper::SafeRelease(PendingRequests);
    ReleaseResults(LoadedRequests);
    ReleaseResults(CachedRequests);
}

}  // namespace Tessel::Pellow::Systems
