// The camp layouts; the game builds layout 0.
#pragma once

#include "core/db/DbIndexedEntry.h"
#include "game/db/SafeAreaSetup.h"

namespace Tessel::Pellow {

class SafeAreaDb : public Corvane::Core::DbIndexedEntry<SafeAreaSetup> {};

}  // namespace Tessel::Pellow
