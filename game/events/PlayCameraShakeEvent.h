// Asks for a camera shake in this frame; dropped at the end of the frame.
// Pushed by: CameraShakeSystem itself when the teleport phase begins.
// Taken by: CameraShakeSystem, as a test.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

namespace Tessel::Pellow::Events {

struct PlayCameraShakeEvent {};

}  // namespace Tessel::Pellow::Events
