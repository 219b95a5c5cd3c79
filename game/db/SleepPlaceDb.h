// The sleep point descriptions of the camp, by id.
#pragma once

#include "core/db/DbIndexedEntry.h"
#include "game/db/SleepPointDescription.h"

namespace Tessel::Pellow {

class SleepPlaceDb : public Corvane::Core::DbIndexedEntry<SleepPointDescription> {};

}  // namespace Tessel::Pellow
