// The movement speed boost: each purchase adds to the player's base speed, and costs more than the last.
#pragma once

#include "game/db/PlayerBoostBase.h"

namespace Tessel::Pellow {

class PlayerMovementSpeedBoost : public PlayerBoostBase {
public:
    float BoostAmount() const { return _boostAmount; }

    // The first purchase costs BasePrice, each later one the price amount more than the last.
    int CalculatePrice(int level) const override;
    // Charges, then adds the boost amount to the player's base speed.
    void Apply(GlobalState& state) const override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_boostAmount", _boostAmount, Engine::AtLeast(0));
    }

private:
    friend class DbLoader;

    float _boostAmount = 0.0f;  // world units per second added per purchase
};

}  // namespace Tessel::Pellow
