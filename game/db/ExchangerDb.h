// The exchanger descriptions of the camp, by id.
#pragma once

#include "core/db/DbIndexedEntry.h"
#include "game/db/ExchangerDescriptionBase.h"

namespace Tessel::Pellow {

class ExchangerDb : public Corvane::Core::DbIndexedEntry<ExchangerDescriptionBase> {};

}  // namespace Tessel::Pellow
