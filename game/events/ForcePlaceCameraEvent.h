// Asks the camera to jump to its target at once instead of easing toward it.
#pragma once

namespace Tessel::Pellow::Events {

struct ForcePlaceCameraEvent {};

}  // namespace Tessel::Pellow::Events
