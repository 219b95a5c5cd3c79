// A hook for preparing a level's GPU-side data; dropped at the end of the frame.
#pragma once

namespace Tessel::Pellow::Events {

struct SetupLevelGpuDataEvent {};

}  // namespace Tessel::Pellow::Events
