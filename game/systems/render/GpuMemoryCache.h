// A record of one GPU-side or native buffer and the frame it belongs to, kept in the render state.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

struct GpuMemoryCache {
    // Not owned: the record only notes the buffer, whoever made it frees it.
    void* Buffer = nullptr;
    int32_t Frame = 0;
};

}  // namespace Tessel::Pellow::Systems
