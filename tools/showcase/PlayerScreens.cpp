// The showcase's pictures of what a player meets on the screens: the start screen, the HUD with
// five-digit counts and the joystick held over the snow, the shop rows bought out, owned and equipped,
// and the pause screen. Staged through the game's own popups and events, then put back as they were.
#include <cstdio>
#include <string>

#include "app/headless/HeadlessCamera.h"
#include "engine/gfx/Camera.h"
#include "game/CoreInitializer.h"
#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/events/UIPopupActionEvent.h"
#include "game/events/UIStoreCloseEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/ui/UISystem.h"
#include "game/ui/PausePopup.h"
#include "game/ui/PlayerInputPopup.h"
#include "game/ui/StartPopup.h"
#include "tools/showcase/Showcase.h"

namespace Tessel::Pellow::Tools {
namespace {

using Framework::ChannelBus;
using UI::PopupAction;
using UI::PopupType;

std::string Suffix(glm::ivec2 size) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "-%dx%d.png", size.x, size.y);
    return suffix;
}

UI::PopupBase* FindPopup(GameBootstrap& game, PopupType type) {
    const Systems::SystemList& systems = game.Root()->GameSystems();
    for (int i = 0; i < systems.Count(); ++i)
        if (auto* manager = dynamic_cast<Systems::UISystem*>(systems.At(i))) return manager->Find(type);
    return nullptr;
}

}  // namespace

bool Showcase::ShootStartScreens() {
    bool ok = true;
    for (const glm::ivec2 size : {glm::ivec2(360, 640), glm::ivec2(1080, 1920)}) {
        Engine::Gfx::Camera::SetScreenSize(size);
        App::HeadlessCamera camera;
        if (!camera.Open(_game, size)) return false;
        _camera = &camera;
        // The first frame builds the level and puts the start screen over it; the held level behind
        // it streams its meshes in meanwhile.
        for (int i = 0; i < 30; ++i)
            _host.RunFrame();
        ok = ok && Shoot("start" + Suffix(size));
        _camera = nullptr;
    }
    // Play begins as it does for a player: a touch on the start screen.
    auto* start = dynamic_cast<UI::StartPopup*>(FindPopup(_game, UI::StartPopup::ScreenType));
    if (start == nullptr) {
        std::fprintf(stderr, "pellow_showcase: no start screen\n");
        return false;
    }
    start->OnPointerDown({});
    return ok;
}

bool Showcase::ShootPlayerScreens(glm::ivec2 size) {
    Engine::Gfx::Camera::SetScreenSize(size);
    App::HeadlessCamera camera;
    if (!camera.Open(_game, size)) return false;
    _camera = &camera;
    GlobalState& state = *_game.State();
    Systems::BattleState& battle = state.BattleState;
    const auto& popups = ChannelBus<UIPopupActionEvent>::Channel;

    // Long counts on the HUD, and a thumb holding the joystick low on the screen, over the snow.
    Engine::JobArray<int32_t>& counts = battle.Resources;
    const int32_t kept[] = {counts[0], counts[1], counts[2]};
    counts[0] = 12840;
    counts[1] = 9999;
    counts[2] = 54321;
    Systems::LifeCycleSystem::ShowInGameHUD();
    Frames(2);
    bool ok = true;
    if (auto* joystick = dynamic_cast<UI::PlayerInputPopup*>(FindPopup(_game, PopupType::JoystickInput))) {
        const glm::vec2 press = glm::vec2(size) * glm::vec2(0.5f, 0.25f);
        Engine::UI::PointerEventData touch;
        touch.PointerId = 1;
        touch.Position = press;
        joystick->OnPointerDown(touch);
        touch.Position =
            press + glm::vec2(static_cast<float>(size.x) * 0.08f, static_cast<float>(size.x) * 0.05f);
        joystick->OnDrag(touch);
        Frames(1);
        ok = Shoot("hud-counts" + Suffix(size));
        joystick->OnPointerUp(touch);
        Frames(2);
    }
    for (int i = 0; i < 3; ++i)
        counts[i] = kept[i];

    // Shop rows as a player sees them later on: a boost bought out, one gun owned, another in hand.
    const int boostsKept = battle.PurchasedBoosts[0];
    const int gunsKept[] = {battle.PurchasedGuns[1], battle.PurchasedGuns[2]};
    const int activeKept = battle.ActiveGun;
    battle.PurchasedBoosts[0] = state.DbManager().PlayerBoostDb().Find(0)->Quantity();
    battle.PurchasedGuns[1] = 1;
    battle.PurchasedGuns[2] = 1;
    battle.ActiveGun = 2;
    for (const auto& [type, name] : {std::pair{PopupType::BonusShop, "bonus-shop-bought"},
                                     std::pair{PopupType::GunShop, "gun-shop-owned"}}) {
        state.Phase = GamePhase::BattlePause;
        popups += UIPopupActionEvent(type, PopupAction::Show, false, false);
        Frames(3);
        ok = ok && Shoot(std::string(name) + Suffix(size));
        ChannelBus<Events::UIStoreCloseEvent>::Channel += Events::UIStoreCloseEvent{};
        Frames(3);
    }
    battle.PurchasedBoosts[0] = boostsKept;
    battle.PurchasedGuns[1] = gunsKept[0];
    battle.PurchasedGuns[2] = gunsKept[1];
    battle.ActiveGun = activeKept;

    UI::PausePopup::RequestShow();
    Frames(2);
    ok = ok && Shoot("pause" + Suffix(size));
    popups += UIPopupActionEvent(UI::PausePopup::ScreenType, PopupAction::Hide, false, false);
    Frames(2);
    _camera = nullptr;
    return ok;
}

}  // namespace Tessel::Pellow::Tools
