// A hook for a tap on the playing field; dropped at the end of the frame.
#pragma once

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Events {

struct UIIngameClickEvent {
    glm::vec2 ScreenCoords{0.0f};
};

}  // namespace Tessel::Pellow::Events
