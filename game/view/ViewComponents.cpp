/*
 * Ties view component types to fixed strings in the component registry, in one straight pass that
 * keeps no state here, and ends with the materials.
 */
#include "game/view/ViewComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/view/ActionProgressBar.h"
#include "game/view/CircleHighlight.h"
#include "game/view/ExchangerView.h"
#include "game/view/ExchangerWorldUI.h"
#include "game/view/GunView.h"
#include "game/view/LevelConditionWorldUI.h"
#include "game/view/LevelEndTeleportView.h"
#include "game/view/LootPointView.h"
#include "game/view/PlayerResourceViewBase.h"
#include "game/view/PlayerViewBase.h"
#include "game/view/RectHighlight.h"
#include "game/view/ResourceMachineView.h"
#include "game/view/ShopView.h"
#include "game/view/SleepPointView.h"
#include "game/view/ViewMaterials.h"

namespace Tessel::Pellow::View {

void RegisterViewComponents() {
    using Engine::ComponentRegistry;
    // The string is given separately from the C++ type, so a class can be renamed freely, while
    // changing the string breaks files that use it.
    ComponentRegistry::Register<PlayerViewBase>("PlayerViewBase");
    ComponentRegistry::Register<GunView>("GunView");
    ComponentRegistry::Register<ExchangerView>("ExchangerView");
    // ShopView and SleepPointView add nothing to BuildingPointsView; being separate types lets
    // each have its own name.
    ComponentRegistry::Register<ShopView>("ShopView");
    ComponentRegistry::Register<SleepPointView>("SleepPointView");
    ComponentRegistry::Register<ResourceMachineView>("ResourceMachineView");
    ComponentRegistry::Register<LevelEndTeleportView>("LevelEndTeleportView");
    ComponentRegistry::Register<LootPointView>("LootPointView");
    ComponentRegistry::Register<PlayerResourceViewBase>("PlayerResourceViewBase");
    ComponentRegistry::Register<ExchangerWorldUI>("ExchangerWorldUI");
    ComponentRegistry::Register<LevelConditionWorldUI>("LevelConditionWorldUI");
    ComponentRegistry::Register<ActionProgressBar>("ActionProgressBar");
    ComponentRegistry::Register<CircleHighlight>("CircleHighlight");
    // RectHighlight is the component class here, not the material name spelled the same in
    // ViewMaterials. Its Reflect is inherited from PointHighlightBase.
    ComponentRegistry::Register<RectHighlight>("RectHighlight");
    ViewMaterials::Register();
}

}  // namespace Tessel::Pellow::View
