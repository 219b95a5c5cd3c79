// A hook for noting a GPU-side buffer in the render state; dropped at the end of the frame.
// Pushed by: nobody (a hook).
// Taken by: nobody.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

#include "game/systems/render/GpuMemoryCache.h"

namespace Tessel::Pellow::Events {

struct TrackGpuMemoryEvent {
    Systems::GpuMemoryCache Cache;
};

}  // namespace Tessel::Pellow::Events
