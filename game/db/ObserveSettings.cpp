#include "game/db/ObserveSettings.h"

#include "core/pools/EnginePoolAllocator.h"
#include "game/view/CircleHighlight.h"
#include "game/view/RectHighlight.h"

namespace Tessel::Pellow {

void ObserveSettings::Init() {
    // The templates were checked at load, so binding needs no further validation.
    Corvane::Core::EnginePoolAllocator<View::CircleHighlight>::Bind(
        Engine::Ref<View::CircleHighlight>(_circleHighlight.Get()));
    Corvane::Core::EnginePoolAllocator<View::RectHighlight>::Bind(
        Engine::Ref<View::RectHighlight>(_buildingHighlight.Get()));
}

}  // namespace Tessel::Pellow
