// A hook for preparing a level's GPU-side data; dropped at the end of the frame.
// Pushed by: nobody (a hook).
// Taken by: nobody.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

namespace Tessel::Pellow::Events {

struct SetupLevelGpuDataEvent {};

}  // namespace Tessel::Pellow::Events
