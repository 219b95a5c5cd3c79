/*
 * Each Refresh starts a read for every queued request and then polls the reads under way, so a
 * read that finishes at once can be filed in the same frame. A buffer is allocated before its read
 * starts and is held by the pending entry. On completion it passes to the LoadedRequests list of
 * its kind; on failure or cancellation it is freed.
 */
#include "game/systems/streaming/StreamingSystem.h"

#include <cstdint>
#include <limits>

#include "engine/assets/AssetRoot.h"
#include "engine/base/Log.h"
#include "engine/jobs/Memory.h"
#include "game/events/StreamResourceRequest.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

namespace Tessel::Pellow::Systems {

namespace {

const char* SourceName(StreamingSource source) {
    switch (source) {
        case StreamingSource::World:
            return "World";
        case StreamingSource::Texture:
            return "Texture";
        case StreamingSource::Mesh:
            return "Mesh";
    }
    // Reached only by a value outside the three enumerators.
    return "Unknown";
}

// The first three refusals return before anything is allocated, and the fourth frees its buffer,
// so a request that never reaches PendingRequests leaves nothing behind.
void StartRead(StreamingState& state, const Events::StreamResourceRequest& request) {
    if (request.Path.Rejected()) {
        Engine::Log::Error("streaming request ", request.Id, " (", SourceName(request.Source),
                           ") refused: its path is too long or holds a NUL byte");
        return;
    }
    const Engine::AssetLocation location = Engine::AssetRoot::Locate(request.Path.View());
    if (!location) {
        // A refusal was already logged when the path was resolved.
        if (!location.Refused)
            Engine::Log::Error("streaming \"", request.Path.View(), "\" (id ", request.Id, ", ",
                               SourceName(request.Source), ") failed: ", location.Error);
        return;
    }
    // Results carry a 32-bit size.
    if (location.Size > std::numeric_limits<uint32_t>::max()) {
        Engine::Log::Error("streaming \"", request.Path.View(), "\" (id ", request.Id, ", ",
                           SourceName(request.Source), ") refused: ", location.Size,
                           " bytes is more than a result can hold");
        return;
    }
    // Size is at most 4294967295 here, which keeps the cast to uint32_t in CompleteRequest exact;
    // a file one byte larger was refused above.
    void* buffer =
        Engine::Memory::Allocate(static_cast<size_t>(location.Size), StreamingState::BufferAlignment,
                                 Engine::Allocator::Persistent, "StreamingState.Buffer");
    const Engine::ReadCommand command{buffer, static_cast<int64_t>(location.Offset),
                                      static_cast<int64_t>(location.Size)};
    const Engine::ReadHandle handle = Engine::AsyncReader::Read(*location.File, {&command, 1});
    if (!handle.IsValid()) {
        // The reader logged why it would not start.
        Engine::Memory::Free(buffer, Engine::Allocator::Persistent);
        return;
    }
    // From here the pending entry is what leads to the buffer: ProcessIO files or frees it, or
    // StreamingState::Dispose does.
    state.PendingRequests.Add(StreaminResource(request.Id, request.Source, command, handle));
}

}  // namespace

void StreamingSystem::Init(GlobalState&) {}

void StreamingSystem::Refresh(GlobalState& state) {
    ProcessEvents(state.StreamingState);
    ProcessIO(state.StreamingState);
}

// Nothing to release here: the reads and buffers live in the StreamingState, which has its own
// Dispose.
void StreamingSystem::Dispose(GlobalState&) {}

// Empties the channel in one call. A refused request only ends its own StartRead, so the requests
// behind it still get their turn.
void StreamingSystem::ProcessEvents(StreamingState& state) {
    const auto& channel = Framework::ChannelBus<Events::StreamResourceRequest>::Channel;
    for (auto request = Framework::ChannelHelper::Pull(channel); request.HasValue;
         request = Framework::ChannelHelper::Pull(channel))
        StartRead(state, request.Value);
}

void StreamingSystem::ProcessIO(StreamingState& state) {
    Engine::JobList<StreaminResource>& pending = state.PendingRequests;
    if (pending.Length() == 0) return;
    // The index moves on only past a read still in progress, because a removal puts another entry
    // in the same place. If A, B and C are all complete, they are filed as A, C, B.
    for (int i = 0; i < pending.Length();) {
        // A copy, so the buffer pointer and handle stay at hand whatever happens to the list slot.
        StreaminResource request = pending[i];
        const Engine::ReadStatus status = request.Handle.Status();
        if (status == Engine::ReadStatus::InProgress) {
            ++i;
            continue;
        }
        if (status == Engine::ReadStatus::Complete) {
            CompleteRequest(state, request);
        } else {
            // An invalid handle reads as Failed. Polling a failed read again would never change it, so
            // it is reported once and its buffer released.
            if (status == Engine::ReadStatus::Canceled)
                Engine::Log::Error("streaming of id ", request.Id, " (", SourceName(request.Source),
                                   ") was canceled");
            else
                Engine::Log::Error("streaming of id ", request.Id, " (", SourceName(request.Source),
                                   ") failed: ", request.Handle.Error());
            // The handle goes first: once it is disposed no I/O thread can still write into the
            // buffer, and only then may the memory be freed.
            request.Handle.Dispose();
            Engine::Memory::Free(request.Command.Buffer, Engine::Allocator::Persistent);
        }
        // The last read takes this place and is examined next.
        pending.RemoveAtSwapBack(i);
    }
}

// Hands the buffer over without copying its bytes. The caller must drop the pending entry
// afterwards; if it stayed, StreamingState::Dispose would free the same buffer through both lists.
void StreamingSystem::CompleteRequest(StreamingState& state, StreaminResource& request) {
    // try_emplace leaves an existing list alone and otherwise inserts a default one, which is
    // given its storage just below before the first Add.
    auto [entry, created] = state.LoadedRequests.try_emplace(request.Source);
    if (created)
        entry->second = Engine::JobList<StreamingResult>(1, Engine::Allocator::Persistent,
                                                         "StreamingState.LoadedRequests");
    entry->second.Add(
        StreamingResult{request.Command.Buffer, request.Id, static_cast<uint32_t>(request.Command.Size)});
    // Only the handle is let go; the buffer now belongs to the result.
    request.Handle.Dispose();
}

}  // namespace Tessel::Pellow::Systems
