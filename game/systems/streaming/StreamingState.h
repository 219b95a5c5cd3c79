// Whole-file reads from the asset folder: the reads under way and the finished buffers, filed by kind
// of content. The state owns every result buffer; consumers read them in place and never free them.
#pragma once

#include <cstdint>
#include <map>

#include "engine/jobs/JobList.h"
#include "game/systems/streaming/StreamingSource.h"

namespace Tessel::Pellow::Systems {

// One read: `Size` bytes from `Offset` of the physical file into `Buffer`.
struct StreamingReadCommand {
    void* Buffer = nullptr;
    int64_t Offset = 0;
    int64_t Size = 0;
};

// A read under way.
struct StreaminResource {
    StreaminResource() = default;
    StreaminResource(uint32_t id, StreamingSource source, StreamingReadCommand command, uint64_t handle)
        : Id(id), Command(command), Handle(handle), Source(source) {}

    uint32_t Id = 0;
    StreamingReadCommand Command;
    uint64_t Handle = 0;  // the asynchronous reader's handle for this read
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

    // Frees every result buffer and list. The buffers of reads still pending are left alone: the
    // platform may still be writing into them.
    void Dispose();
};

}  // namespace Tessel::Pellow::Systems
