// A marker component for the rows of the bonus shop's layout; it has no fields or behaviour.
#pragma once

#include "engine/scene/Component.h"

namespace Tessel::Pellow::UI {

class BonusShopEntry final : public Engine::Component {};

}  // namespace Tessel::Pellow::UI
