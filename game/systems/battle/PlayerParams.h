// The player's movement parameters: authored per player description, copied into the running player at
// level spawn and raised by the movement boost.
#pragma once

namespace Tessel::Pellow::Systems {

struct PlayerParams {
    float MoveSpeed = 0.0f;           // base speed, world units per second
    float MaxProcessVelocity = 0.0f;  // copied from the description; the global state holds the limit in use
    float BonusSpeed = 0.0f;          // temporary extra speed, burns out over time (given on waking up)
};

}  // namespace Tessel::Pellow::Systems
