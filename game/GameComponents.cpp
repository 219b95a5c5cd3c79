/*
 * Fills the component registry by calling each layer's own registration in turn: the engine,
 * single components of the core library, the game's views and UI, and last its initializer.
 */
#include "game/GameComponents.h"

#include "core/db/Disposer.h"
#include "core/db/Initer.h"
#include "core/ui/UICircleRadius.h"
#include "core/ui/UIPixelRadius.h"
#include "core/ui/UIRoundButton.h"
#include "core/ui/UISdfImage.h"
#include "engine/host/EngineComponents.h"
#include "game/CoreInitializer.h"
#include "game/ui/UIComponents.h"
#include "game/view/ViewComponents.h"

namespace Tessel::Pellow {

// DbLoader::RegisterComponents calls this before a configuration is read, so prefabs find their
// components registered.
void RegisterGameComponents() {
    Engine::RegisterEngineComponents();
    Corvane::Core::Initialization::Initer::RegisterComponent();
    Corvane::Core::Initialization::Disposer::RegisterComponent();
    Corvane::UI::UISdfImage::RegisterComponent();
    Corvane::UI::UIRoundButton::RegisterComponent();
    Corvane::UI::UIPixelRadius::RegisterComponent();
    Corvane::UI::UICircleRadius::RegisterComponent();
    View::RegisterViewComponents();
    UI::RegisterUIComponents();
    CoreInitializer::RegisterComponent();
}

}  // namespace Tessel::Pellow
