// The boosts of the bonus shop, by id.
#pragma once

#include "core/db/DbIndexedEntry.h"
#include "game/db/PlayerBoostBase.h"

namespace Tessel::Pellow {

class PlayerBoostDb : public Corvane::Core::DbIndexedEntry<PlayerBoostBase> {};

}  // namespace Tessel::Pellow
