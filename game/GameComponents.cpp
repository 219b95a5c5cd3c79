#include "game/GameComponents.h"

#include "engine/host/EngineComponents.h"
#include "game/CoreInitializer.h"
#include "core/db/Disposer.h"
#include "core/db/Initer.h"

namespace Tessel::Pellow {

void RegisterGameComponents() {
    Engine::RegisterEngineComponents();
    Corvane::Core::Initialization::Initer::RegisterComponent();
    Corvane::Core::Initialization::Disposer::RegisterComponent();
    CoreInitializer::RegisterComponent();
}

}  // namespace Tessel::Pellow
