// Asks for a camera shake in this frame; dropped at the end of the frame.
#pragma once

namespace Tessel::Pellow::Events {

struct PlayCameraShakeEvent {};

}  // namespace Tessel::Pellow::Events
