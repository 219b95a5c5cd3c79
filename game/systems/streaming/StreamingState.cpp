#include "game/systems/streaming/StreamingState.h"

#include "core/EngineHelper.h"
#include "engine/jobs/Memory.h"

namespace Tessel::Pellow::Systems {

namespace {

void ReleaseResults(std::map<StreamingSource, Engine::JobList<StreamingResult>>& results) {
    for (auto& [source, list] : results) {
        for (const StreamingResult& result : list)
            Engine::Memory::Free(result.Buffer, Engine::Allocator::Persistent);
        Corvane::Core::EngineHelper::SafeRelease(list);
    }
    results.clear();
}

}  // namespace

StreamingState::StreamingState()
    : PendingRequests(1, Engine::Allocator::Persistent, "StreamingState.PendingRequests") {}

void StreamingState::Dispose() {
    Corvane::Core::EngineHelper::SafeRelease(PendingRequests);
    ReleaseResults(LoadedRequests);
    ReleaseResults(CachedRequests);
}

}  // namespace Tessel::Pellow::Systems
