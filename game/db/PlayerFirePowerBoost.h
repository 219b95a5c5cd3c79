// The fire power boost: a stronger flame and a longer fire line.
#pragma once

#include "game/db/PlayerBoostBase.h"

namespace Tessel::Pellow {

class PlayerFirePowerBoost : public PlayerBoostBase {
public:
    float MeltingPower() const { return _meltingPower; }
    float FireLineLength() const { return _fireLineLength; }

private:
    friend class DbLoader;

    float _meltingPower = 0.0f;
    float _fireLineLength = 0.0f;
};

}  // namespace Tessel::Pellow
