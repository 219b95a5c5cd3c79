// Asks for a whole file of the asset folder to be read in the background; the result comes back
// filed under its kind with the requester's id.
// Pushed by: nobody in the game yet (a hook for content read in the background).
// Taken by: StreamingSystem, all.
// Cleared by: nobody else.
#pragma once

#include <cstdint>

#include "game/events/InlinePath.h"
#include "game/systems/streaming/StreamingSource.h"

namespace Tessel::Pellow::Events {

struct StreamResourceRequest {
    InlinePath Path;  // relative to the asset folder
    Systems::StreamingSource Source{};
    uint32_t Id = 0;  // chosen by the requester, returned with the result
};

}  // namespace Tessel::Pellow::Events
