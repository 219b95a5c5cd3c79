// The shop descriptions of the camp, by id.
#pragma once

#include "core/db/DbIndexedEntry.h"
#include "game/db/ShopDescription.h"

namespace Tessel::Pellow {

class ShopDb : public Corvane::Core::DbIndexedEntry<ShopDescription> {};

}  // namespace Tessel::Pellow
