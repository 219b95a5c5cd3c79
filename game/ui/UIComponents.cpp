/*
 * Fills the component registry in one pass: first the toolkit's parts, then the shape and radius
 * effects, then the game's screens, shop rows and text animations. Registration is by concrete
 * type, which is why the headers of all these classes are included here. A new component that
 * prefabs are to name needs its own entry in this list.
 */
#include "game/ui/UIComponents.h"

#include "core/ui/UICircleRadius.h"
#include "core/ui/UIPixelRadius.h"
#include "core/ui/UIRoundButton.h"
#include "core/ui/UISdfImage.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UIComponents.h"
#include "game/ui/BonusShopEntry.h"
#include "game/ui/BonusShopPopup.h"
#include "game/ui/GunShopEntry.h"
#include "game/ui/GunShopPopup.h"
#include "game/ui/InGameUI.h"
#include "game/ui/LevelCompletePopup.h"
#include "game/ui/LevelRestartPopup.h"
#include "game/ui/PausePopup.h"
#include "game/ui/PlayerInputPopup.h"
#include "game/ui/PopupPlaceholder.h"
#include "game/ui/ProgressBarPart.h"
#include "game/ui/StartPopup.h"
#include "game/ui/StoreEntry.h"
#include "game/ui/StorePopup.h"
#include "game/ui/TextAppearanceAnimation.h"
#include "game/ui/TextAppearanceLoopAnimation.h"
#include "game/ui/UIShapeMaterial.h"

namespace Tessel::Pellow::UI {

void RegisterUIComponents() {
    using Engine::ComponentRegistry;
    // The screens are built from the toolkit's parts, so those must be known first.
    Engine::UI::UIComponents::Register();
    // These four register through a static function of their own, so no name is passed here.
    Corvane::UI::UISdfImage::RegisterComponent();
    Corvane::UI::UIPixelRadius::RegisterComponent();
    Corvane::UI::UIRoundButton::RegisterComponent();
    Corvane::UI::UICircleRadius::RegisterComponent();
    ComponentRegistry::Register<UIShapeMaterial>("UIShapeMaterial");
    // PopupBase itself is not registered: the configuration asks its popup templates for a PopupBase,
    // and every template carries one of the concrete screens below.
    ComponentRegistry::Register<PopupPlaceholder>("PopupPlaceholder");
    // The string is what prefab files refer to, so renaming a class must leave it unchanged unless
    // the prefabs change too.
    ComponentRegistry::Register<InGameUI>("InGameUI");
    ComponentRegistry::Register<PlayerInputPopup>("PlayerInputPopup");
    ComponentRegistry::Register<BonusShopPopup>("BonusShopPopup");
    // StorePopup inherits all its behaviour from BonusShopPopup; the separate entry makes it
    // available as a distinct type under its own name.
    ComponentRegistry::Register<StorePopup>("StorePopup");
    ComponentRegistry::Register<GunShopPopup>("GunShopPopup");
    ComponentRegistry::Register<StartPopup>("StartPopup");
    ComponentRegistry::Register<PausePopup>("PausePopup");
    ComponentRegistry::Register<LevelCompletePopup>("LevelCompletePopup");
    ComponentRegistry::Register<LevelRestartPopup>("LevelRestartPopup");
    ComponentRegistry::Register<StoreEntry>("StoreEntry");
    ComponentRegistry::Register<GunShopEntry>("GunShopEntry");
    ComponentRegistry::Register<BonusShopEntry>("BonusShopEntry");
    ComponentRegistry::Register<ProgressBarPart>("ProgressBarPart");
    // This one runs on game time and stops once the whole text shows; the looping one below runs
    // on unscaled time and keeps cycling.
    ComponentRegistry::Register<TextAppearanceAnimation>("TextAppearanceAnimation");
    ComponentRegistry::Register<TextAppearanceLoopAnimation>("TextAppearanceLoopAnimation");
}

}  // namespace Tessel::Pellow::UI
