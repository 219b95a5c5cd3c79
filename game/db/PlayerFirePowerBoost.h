// The fire power boost: a stronger flame and a longer fire line.
#pragma once

#include "game/db/PlayerBoostBase.h"

namespace Tessel::Pellow {

class PlayerFirePowerBoost : public PlayerBoostBase {
public:
    float MeltingPower() const { return _meltingPower; }
    float FireLineLength() const { return _fireLineLength; }

    // Charges, then strengthens the flame: the melting power bonus and the fire line's length grow by
    // this boost's amounts.
    void Apply(GlobalState& state) const override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_meltingPower", _meltingPower, Engine::AtLeast(0));
        v.Field("_fireLineLength", _fireLineLength, Engine::AtLeast(0));
    }

private:
    friend class DbLoader;

    float _meltingPower = 0.0f;
    float _fireLineLength = 0.0f;
};

}  // namespace Tessel::Pellow
