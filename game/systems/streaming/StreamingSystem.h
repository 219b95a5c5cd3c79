// Streams whole asset files into memory in the background: takes every StreamResourceRequest, starts
// its read and, once the read completes, files the buffer under its kind in the streaming state.
// Refused paths and failed reads are logged once and dropped with their buffer, never polled forever.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/streaming/StreamingState.h"

namespace Tessel::Pellow::Systems {

class StreamingSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState& state) override;
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState& state) override;

    // Starts a read for every pending request.
    static void ProcessEvents(StreamingState& state);
    // Files the reads that completed, in pending-list order; drops the failed ones.
    static void ProcessIO(StreamingState& state);
    // Files a completed read under its kind and forgets its handle.
    static void CompleteRequest(StreamingState& state, StreaminResource& request);
};

}  // namespace Tessel::Pellow::Systems
