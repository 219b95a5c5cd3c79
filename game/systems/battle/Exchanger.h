// One placed exchanger: where the player stands to trade and which description it trades by.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Systems {

struct Exchanger {
    glm::vec2 Position{0.0f};  // ground plane: world x, world z
    float UseRadiusSq = 0.0f;
    int32_t DbId = 0;  // index into the exchanger database
};

}  // namespace Tessel::Pellow::Systems
