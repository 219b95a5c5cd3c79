// The process speed boost: replaces the factor on process durations (buying it again changes nothing).
#pragma once

#include "game/db/PlayerBoostBase.h"

namespace Tessel::Pellow {

class PlayerProcessSpeedBoost : public PlayerBoostBase {
public:
    float BoostAmount() const { return _boostAmount; }

    // Charges, then sets the process duration factor to the boost amount.
    void Apply(GlobalState& state) const override;

    // A factor on process durations: zero or less would make them instant or negative.
    template <class V>
    void Reflect(V& v) {
        v.Field("_boostAmount", _boostAmount, Engine::Above(0));
    }

private:
    friend class DbLoader;

    float _boostAmount = 0.0f;  // the new duration factor (below 1 is faster)
};

}  // namespace Tessel::Pellow
