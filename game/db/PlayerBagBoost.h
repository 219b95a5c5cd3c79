// The bag boost: each purchase adds slots to the bag.
#pragma once

#include "game/db/PlayerBoostBase.h"

namespace Tessel::Pellow {

class PlayerBagBoost : public PlayerBoostBase {
public:
    int Extend() const { return _extend; }

    // Widens the bag, then charges (the payment is queued, so either order gives the same counts).
    void Apply(GlobalState& state) const override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_extend", _extend, Engine::AtLeast(1));
    }

private:
    friend class DbLoader;

    int _extend = 0;  // slots added per purchase
};

}  // namespace Tessel::Pellow
