// Asks the camera to jump to its target at once instead of easing toward it.
// Pushed by: CameraFollowSystem itself when the level number changes.
// Taken by: CameraFollowSystem, one.
// Cleared by: nobody else.
#pragma once

namespace Tessel::Pellow::Events {

struct ForcePlaceCameraEvent {};

}  // namespace Tessel::Pellow::Events
