// The gun descriptions, by id; the gun shop lists the entries from id 1 on.
#pragma once

#include "core/db/DbIndexedEntry.h"
#include "game/db/GunDescription.h"

namespace Tessel::Pellow {

class GunDb : public Corvane::Core::DbIndexedEntry<GunDescription> {};

}  // namespace Tessel::Pellow
