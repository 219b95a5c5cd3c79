// Whole-file reads from the asset folder: the reads under way and the finished buffers, filed by kind
// of content. The state owns every result buffer; consumers read them in place and never free them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "engine/assets/AsyncReader.h"
#include "engine/jobs/JobList.h"
#include "game/systems/streaming/StreamingSource.h"

namespace Tessel::Pellow::Systems {

// A read under way. Its command's buffer is owned by the state from the moment the read starts.
struct StreaminResource {
    StreaminResource() = default;
    StreaminResource(uint32_t id, StreamingSource source, Engine::ReadCommand command,
                     Engine::ReadHandle handle)
        : Id(id), Command(command), Handle(handle), Source(source) {}

    uint32_t Id = 0;
    Engine::ReadCommand Command;
    Engine::ReadHandle Handle;
    StreamingSource Source{};
};

// A finished read.
struct StreamingResult {
    void* Buffer = nullptr;
    uint32_t Id = 0;
    uint32_t Size = 0;
};

class StreamingState {
public:
    StreamingState();
    StreamingState(const StreamingState&) = delete;
    StreamingState& operator=(const StreamingState&) = delete;

    Engine::JobList<StreaminResource> PendingRequests;
    // Per kind, in completion order; a kind's list is made at its first result.
    std::map<StreamingSource, Engine::JobList<StreamingResult>> LoadedRequests;
    std::map<StreamingSource, Engine::JobList<StreamingResult>> CachedRequests;

    // Result buffers are allocated persistent with this alignment.
    static constexpr size_t BufferAlignment = 2;

    // Frees every buffer exactly once: reads still under way are cancelled and waited for first (an
    // I/O thread may be writing into their buffers), then every result's buffer and list. Safe to call
    // twice.
    void Dispose();
};

}  // namespace Tessel::Pellow::Systems
