// The bag boost: each purchase adds slots to the bag.
#pragma once

#include "game/db/PlayerBoostBase.h"

namespace Tessel::Pellow {

class PlayerBagBoost : public PlayerBoostBase {
public:
    int Extend() const { return _extend; }

private:
    friend class DbLoader;

    int _extend = 0;  // slots added per purchase
};

}  // namespace Tessel::Pellow
