// The whole game under a finger: the joystick walks the player into the bonus shop, taps on the shop's
// rows buy through the life cycle and redraw the row and the HUD, and the close button hands the
// joystick back. Every touch goes through the pointer queue and the UI event system in screen pixels.
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/jobs/JobArray.h"
#include "game/db/DbManager.h"
#include "game/db/GunDescription.h"
#include "game/db/PlayerBoostBase.h"
#include "game/events/AddResourcesEvent.h"
#include "game/events/UIStoreClickEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/ui/BonusShopPopup.h"
#include "game/ui/GunShopEntry.h"
#include "game/ui/GunShopPopup.h"
#include "game/ui/InGameUI.h"
#include "game/ui/PausePopup.h"
#include "game/ui/PlayerInputPopup.h"
#include "game/view/GunView.h"
#include "game/view/PlayerViewBase.h"
#include "tests/integration/HeadlessGameFixture.h"

namespace Tessel::Pellow::Testing {
namespace {

using Engine::PointerEventType;
using Framework::ChannelHelper;
using Systems::CurrencyType;
using UI::PopupType;

class TouchEndToEndTest : public HeadlessGameFixture {
protected:
    // Where the thumb rests for the slide across the HUD: the lower middle of the screen, clear of
    // the HUD's buttons.
    static constexpr glm::vec2 ThumbRest{270.0f, 300.0f};

    static float GroundDistanceSq(glm::vec3 position, glm::vec2 point) {
        const glm::vec2 d = glm::vec2(position.x, position.z) - point;
        return glm::dot(d, d);
    }
    // The stick direction that steers the player towards a ground point (x, z): screen up is world z.
    glm::vec2 DirectionTowards(glm::vec2 point) const {
        return glm::normalize(point - glm::vec2(PlayerPosition().x, PlayerPosition().z));
    }
    // Gains arrive as the life cycle's resource events, as an exchanger's or a loot point's would.
    void GiveGold(int amount) {
        Engine::JobArray<Systems::ResourceValue> gains(1, Engine::Allocator::Temp);
        gains[0] = {amount, CurrencyType::Gold};
        Framework::ChannelBus<Events::AddResourcesEvent>::Channel += Events::AddResourcesEvent{
            gains, {}, Systems::ResourceMutation(Systems::ResourceMutationReason::Internal)};
        host.RunFrame();
    }
    int Count(CurrencyType type) const { return Battle().Resources[static_cast<int>(type)]; }
    UI::InGameUI& Hud() const { return *dynamic_cast<UI::InGameUI*>(Popups().Find(PopupType::InGameUI)); }
    std::string HudCounter(CurrencyType type) const {
        return Hud().Resources()[static_cast<std::size_t>(type)].Text->GetText();
    }
    bool JoystickDrawn() const {
        const auto& joystick = *dynamic_cast<UI::PlayerInputPopup*>(Popups().Find(PopupType::JoystickInput));
        return joystick.BigCircle().Renderer->Enabled() && joystick.Cursor().Renderer->Enabled();
    }
    static std::string CountCaption(int purchased, int max) {
        return std::to_string(purchased) + " / " + std::to_string(max);
    }
    static const Systems::Shop* FindShop(const Systems::BattleState& battle, Systems::ShopType type) {
        for (int i = 0; i < battle.Shops.Length(); ++i)
            if (battle.Shops[i].Type == type) return &battle.Shops[i];
        return nullptr;
    }
    // Holds the thumb down and steers towards the shop until play pauses (its popup opens) or the
    // frame budget is spent; the thumb stays down.
    bool SteerUntilPaused(const Systems::Shop& shop, int frames) {
        Steer(DirectionTowards(shop.Position));
        return RunUntil(
            [&] {
                if (Phase() != GamePhase::BattleProgress) return true;
                Steer(DirectionTowards(shop.Position));
                return false;
            },
            frames);
    }
};

TEST_F(TouchEndToEndTest, TheJoystickWalksIntoTheBonusShopWhereTapsBuyAndCloseHandsPlayBack) {
    const PlayerBoostDb& boosts = State().DbManager().PlayerBoostDb();
    // The cheapest gold offer is made affordable; an offer in another currency stays out of reach.
    const PlayerBoostBase* cheap = nullptr;
    const PlayerBoostBase* outOfReach = nullptr;
    for (int id = 0; id < boosts.Length(); ++id) {
        const PlayerBoostBase* boost = boosts.Find(id);
        if (boost->Currency() == CurrencyType::Gold) {
            if (cheap == nullptr || boost->CalculatePrice(0) < cheap->CalculatePrice(0)) cheap = boost;
        } else if (Count(boost->Currency()) < boost->CalculatePrice(0)) {
            outOfReach = boost;
        }
    }
    ASSERT_NE(cheap, nullptr);
    ASSERT_NE(outOfReach, nullptr);
    const int price = cheap->CalculatePrice(0);
    const int goldBefore = Count(CurrencyType::Gold);
    GiveGold(price + 5);
    ASSERT_EQ(Count(CurrencyType::Gold), goldBefore + price + 5);
    Run(60);  // the coins fly to the counter
    EXPECT_EQ(HudCounter(CurrencyType::Gold), std::to_string(goldBefore + price + 5));

    const Systems::Shop* found = FindShop(Battle(), Systems::ShopType::Bonuses);
    ASSERT_NE(found, nullptr);
    const Systems::Shop shop = *found;
    const glm::vec3 start = PlayerPosition();
    ASSERT_GT(GroundDistanceSq(start, shop.Position), shop.UseRadiusSq);

    // Thumb down: the joystick appears under it. Then steer towards the shop until it opens.
    Steer(DirectionTowards(shop.Position));
    host.RunFrame();
    EXPECT_TRUE(JoystickDrawn());
    for (int frame = 0; frame < 20; ++frame) {
        Steer(DirectionTowards(shop.Position));
        host.RunFrame();
    }
    EXPECT_LT(GroundDistanceSq(PlayerPosition(), shop.Position), GroundDistanceSq(start, shop.Position))
        << "the drag walks the player towards the shop";
    const bool opened = SteerUntilPaused(shop, 900);
    ASSERT_TRUE(opened) << "the player stopped at " << PlayerPosition().x << ", " << PlayerPosition().z;
    EXPECT_EQ(Phase(), GamePhase::BattlePause);
    EXPECT_LT(GroundDistanceSq(PlayerPosition(), shop.Position), shop.UseRadiusSq);
    auto* bonus = dynamic_cast<UI::BonusShopPopup*>(Shown(PopupType::BonusShop));
    ASSERT_NE(bonus, nullptr);
    EXPECT_NE(Shown(PopupType::InGameUI), nullptr) << "the shop opens over the HUD";
    EXPECT_TRUE(Hud().StoreButton()->GetGameObject().ActiveInHierarchy()) << "the player stands in a shop";

    LiftThumb();
    host.RunFrame();
    EXPECT_FALSE(JoystickDrawn());
    const glm::vec3 atShop = PlayerPosition();

    // An affordable row: bought, the row counts it and the HUD shows what is left.
    const std::size_t cheapRow = static_cast<std::size_t>(cheap->Id());
    ASSERT_LT(cheapRow, bonus->InUseItems().size());
    UI::StoreEntry& row = *bonus->InUseItems()[cheapRow];
    EXPECT_EQ(row.Count()->GetText(), CountCaption(0, cheap->Quantity()));
    EXPECT_EQ(row.Price()->GetText(), std::to_string(price));
    Tap(CentreOf(row.Button()->GetTransform()));
    EXPECT_EQ(Battle().PurchasedBoosts[cheap->Id()], 1);
    EXPECT_EQ(Count(CurrencyType::Gold), goldBefore + 5);
    EXPECT_EQ(row.Count()->GetText(), CountCaption(1, cheap->Quantity())) << "redrawn in the same frame";
    EXPECT_EQ(HudCounter(CurrencyType::Gold), std::to_string(goldBefore + 5));
    if (cheap->Quantity() > 1) {
        EXPECT_EQ(row.Price()->GetText(), std::to_string(cheap->CalculatePrice(1)));
    }

    // A row the player cannot pay for takes the tap and changes nothing.
    UI::StoreEntry& dear = *bonus->InUseItems()[static_cast<std::size_t>(outOfReach->Id())];
    const int held = Count(outOfReach->Currency());
    Tap(CentreOf(dear.Button()->GetTransform()));
    EXPECT_EQ(Battle().PurchasedBoosts[outOfReach->Id()], 0);
    EXPECT_EQ(Count(outOfReach->Currency()), held);
    EXPECT_EQ(dear.Count()->GetText(), CountCaption(0, outOfReach->Quantity()));
    EXPECT_EQ(Phase(), GamePhase::BattlePause);
    EXPECT_EQ(PlayerPosition(), atShop);

    // Close: play resumes under the HUD and the joystick, with the shop forgotten from the history.
    Tap(CentreOf(*Child(*bonus, "Panel/CloseButton")));
    EXPECT_EQ(Phase(), GamePhase::BattleProgress);
    EXPECT_EQ(Shown(PopupType::BonusShop), nullptr);
    EXPECT_NE(Shown(PopupType::InGameUI), nullptr);
    EXPECT_NE(Shown(PopupType::JoystickInput), nullptr);
    EXPECT_EQ(Popups().History(), std::vector<PopupType>{PopupType::InGameUI});
    EXPECT_EQ(HudCounter(CurrencyType::Gold), std::to_string(goldBefore + 5)) << "the HUD shown again";

    // The joystick works again: walking back out of the circle does not reopen the shop.
    const glm::vec2 home{start.x, start.z};
    Steer(DirectionTowards(home));
    host.RunFrame();
    EXPECT_TRUE(JoystickDrawn());
    const bool left = RunUntil(
        [&] {
            EXPECT_EQ(Phase(), GamePhase::BattleProgress);
            if (!Battle().ActiveShop.HasValue) return true;
            Steer(DirectionTowards(home));
            return false;
        },
        600);
    ASSERT_TRUE(left);
    EXPECT_LT(GroundDistanceSq(PlayerPosition(), home), GroundDistanceSq(atShop, home));
    EXPECT_FALSE(Hud().StoreButton()->GetGameObject().ActiveInHierarchy()) << "out of the shop";

    LiftThumb();
    Run(2);
    const glm::vec3 rest = PlayerPosition();
    Run(10);
    EXPECT_EQ(PlayerPosition(), rest) << "a lifted thumb stops the player";
    EXPECT_FALSE(JoystickDrawn());
}

TEST_F(TouchEndToEndTest, ATapInTheGunShopBuysAndEquipsTheGun) {
    const GunDb& guns = State().DbManager().GunDb();
    const GunDescription* gun = nullptr;  // the cheapest gun sold for gold
    for (int id = 1; id < guns.Length(); ++id) {
        const GunDescription* candidate = guns.Find(id);
        if (candidate->Price().Currency == CurrencyType::Gold &&
            (gun == nullptr || candidate->Price().Amount < gun->Price().Amount))
            gun = candidate;
    }
    ASSERT_NE(gun, nullptr);
    // Every other gun for sale was bought on an earlier visit.
    for (int id = 1; id < guns.Length(); ++id)
        if (id != gun->Id()) Battle().PurchasedGuns[id] = 1;
    const int goldBefore = Count(CurrencyType::Gold);
    GiveGold(gun->Price().Amount);
    const View::GunView* startingGun = State().LevelViewState.PlayerView->ActiveGun();
    ASSERT_NE(startingGun, nullptr);
    const std::string startingName = startingGun->GetGameObject().Name();

    const Systems::Shop* shop = FindShop(Battle(), Systems::ShopType::Guns);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(SteerUntilPaused(*shop, 1200));
    LiftThumb();
    host.RunFrame();
    auto* popup = dynamic_cast<UI::GunShopPopup*>(Shown(PopupType::GunShop));
    ASSERT_NE(popup, nullptr);

    UI::GunShopEntry* row = nullptr;
    for (const auto& entry : popup->InUseItems())
        if (entry.Get() != nullptr && entry->Id() == gun->Id()) row = entry.Get();
    ASSERT_NE(row, nullptr);
    Tap(CentreOf(row->Button()->GetTransform()));
    EXPECT_EQ(Battle().ActiveGun, gun->Id());
    EXPECT_EQ(Battle().PurchasedGuns[gun->Id()], 1);
    EXPECT_EQ(Count(CurrencyType::Gold), goldBefore);
    EXPECT_TRUE(row->Equipped());
    EXPECT_EQ(row->State()->GetText(), UI::GunShopEntry::EquippedCaption);

    // The gun bought on an earlier visit: a tap takes it back in hand for nothing, and the mark moves.
    UI::GunShopEntry* other = nullptr;
    for (const auto& entry : popup->InUseItems())
        if (entry.Get() != nullptr && entry->Id() != gun->Id()) other = entry.Get();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->State()->GetText(), UI::GunShopEntry::OwnedCaption);
    const int gearsBefore = Count(CurrencyType::Gears);
    Tap(CentreOf(other->Button()->GetTransform()));
    EXPECT_EQ(Battle().ActiveGun, other->Id());
    EXPECT_EQ(Count(CurrencyType::Gold), goldBefore);
    EXPECT_EQ(Count(CurrencyType::Gears), gearsBefore);
    EXPECT_TRUE(other->Equipped());
    EXPECT_FALSE(row->Equipped());
    EXPECT_EQ(row->State()->GetText(), UI::GunShopEntry::OwnedCaption);

    Tap(CentreOf(*Child(*popup, "Panel/CloseButton")));
    EXPECT_EQ(Phase(), GamePhase::BattleProgress);
    Run(3);  // the world sync swaps the gun in the figure's hands, once per swap asked for
    const View::GunView* held = State().LevelViewState.PlayerView->ActiveGun();
    ASSERT_NE(held, nullptr);
    // The starting gun's view is gone, so its address may be reused: the figure holds the model of
    // the gun taken last.
    EXPECT_EQ(held->GetGameObject().Name(), guns.Find(other->Id())->View().Template()->Name());
    EXPECT_NE(held->GetGameObject().Name(), startingName);
}

TEST_F(TouchEndToEndTest, TheSteeringThumbSlidesAcrossTheHudButtonsWithoutLettingGo) {
    // The store button shows while the player stands in a shop; shown here so the thumb crosses it.
    Hud().StoreButton()->GetGameObject().SetActive(true);
    const glm::vec2 store = CentreOf(Hud().StoreButton()->GetTransform());
    const glm::vec2 pause = CentreOf(*Child(Hud(), "PauseButton"));
    Touch(PointerEventType::Down, ThumbRest);
    host.RunFrame();
    ASSERT_TRUE(JoystickDrawn());

    const glm::vec2 path[] = {ThumbRest, store, pause};
    for (int leg = 0; leg + 1 < 3; ++leg) {
        for (int step = 1; step <= 8; ++step) {
            SCOPED_TRACE("leg " + std::to_string(leg) + " step " + std::to_string(step));
            Touch(PointerEventType::Drag,
                  glm::mix(path[leg], path[leg + 1], static_cast<float>(step) / 8.0f));
            const glm::vec3 before = PlayerPosition();
            host.RunFrame();
            EXPECT_TRUE(JoystickDrawn());
            if (step > 1) {
                EXPECT_NE(PlayerPosition(), before) << "the player keeps walking";
            }
        }
    }
    // Resting on the pause button, the thumb still steers.
    for (int frame = 0; frame < 5; ++frame) {
        const glm::vec3 before = PlayerPosition();
        host.RunFrame();
        EXPECT_NE(PlayerPosition(), before);
    }
    EXPECT_EQ(Shown(UI::PausePopup::ScreenType), nullptr);

    // Lifted over the pause button: the press belonged to the joystick, so it is no tap on the button.
    Touch(PointerEventType::Up, pause);
    host.RunFrame();
    EXPECT_FALSE(JoystickDrawn());
    EXPECT_EQ(Shown(UI::PausePopup::ScreenType), nullptr);
    EXPECT_FALSE(ChannelHelper::CanDrain(Framework::ChannelBus<Events::UIStoreClickEvent>::Channel));
    Run(2);
    const glm::vec3 rest = PlayerPosition();
    Run(5);
    EXPECT_EQ(PlayerPosition(), rest);
}

}  // namespace
}  // namespace Tessel::Pellow::Testing
