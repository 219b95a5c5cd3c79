// The kind of content a streamed file holds; finished reads are filed under their kind.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

enum class StreamingSource : int32_t {
    World = 0,
    Texture = 1,
    Mesh = 2,
};

}  // namespace Tessel::Pellow::Systems
