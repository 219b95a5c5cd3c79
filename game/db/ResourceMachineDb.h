// The resource machine descriptions, by id. Not referenced by the configuration root.
#pragma once

#include "core/db/DbIndexedEntry.h"
#include "game/db/ResourceMachineDescription.h"

namespace Tessel::Pellow {

class ResourceMachineDb : public Corvane::Core::DbIndexedEntry<ResourceMachineDescription> {};

}  // namespace Tessel::Pellow
