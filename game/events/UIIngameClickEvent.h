// A hook for a tap on the playing field; dropped at the end of the frame.
// Pushed by: nobody (a hook).
// Taken by: nobody.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Events {

struct UIIngameClickEvent {
    glm::vec2 ScreenCoords{0.0f};
};

}  // namespace Tessel::Pellow::Events
