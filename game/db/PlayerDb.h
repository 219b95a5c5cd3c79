// The player descriptions; the game plays entry 0.
#pragma once

#include "core/db/DbIndexedEntry.h"
#include "game/db/PlayerData.h"

namespace Tessel::Pellow {

class PlayerDb : public Corvane::Core::DbIndexedEntry<PlayerData> {};

}  // namespace Tessel::Pellow
