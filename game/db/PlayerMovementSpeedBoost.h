// The movement speed boost: each purchase adds to the player's base speed, and costs more than the last.
#pragma once

#include "game/db/PlayerBoostBase.h"

namespace Tessel::Pellow {

class PlayerMovementSpeedBoost : public PlayerBoostBase {
public:
    float BoostAmount() const { return _boostAmount; }

private:
    friend class DbLoader;

    float _boostAmount = 0.0f;  // world units per second added per purchase
};

}  // namespace Tessel::Pellow
