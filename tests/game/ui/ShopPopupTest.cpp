// The boost and gun shop screens, driven through the popup manager on the shipped content: four
// boosts (FirePowerBoost has a quantity of 3, MovementSpeedBoost grows dearer) and three guns.
#include <string>

#include <gtest/gtest.h>

#include "game/db/GunDescription.h"
#include "game/db/PlayerBoostBase.h"
#include "game/events/UIBoostPurchaseEvent.h"
#include "game/events/UIGunSelectedEvent.h"
#include "game/events/UIStoreCloseEvent.h"
#include "game/events/UIStoreRefreshBoostEvent.h"
#include "game/events/UIStoreRefreshGunsEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/ui/UISystem.h"
#include "game/ui/BonusShopPopup.h"
#include "game/ui/GunShopPopup.h"
#include "tests/game/ui/UITestWorld.h"

namespace Tessel::Pellow::UI {
namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;

class ShopPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.Loaded());
        system.Init(*world.State);
        // The in-game screens keep the manager refreshing, as in play.
        Request(PopupType::InGameUI, PopupAction::Show, true);
    }
    void Request(PopupType type, PopupAction action, bool store = false) {
        ChannelBus<UIPopupActionEvent>::Channel += UIPopupActionEvent(type, action, store, false);
        system.Refresh(*world.State);
    }
    void Frame() { system.Refresh(*world.State); }
    BonusShopPopup& Bonus() { return *dynamic_cast<BonusShopPopup*>(system.Find(PopupType::BonusShop)); }
    GunShopPopup& Guns() { return *dynamic_cast<GunShopPopup*>(system.Find(PopupType::GunShop)); }
    Systems::BattleState& battle() { return world.State->BattleState; }

    Testing::UITestWorld world;
    Systems::UISystem system;
};

TEST_F(ShopPopupTest, BoostRowsShowCountsPricesAndPushPurchases) {
    battle().PurchasedBoosts[1] = 3;  // fire power, bought to its maximum of 3
    battle().PurchasedBoosts[2] = 2;  // movement speed: the base price plus two steps
    Request(PopupType::BonusShop, PopupAction::Show);
    const auto& rows = Bonus().InUseItems();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1]->Count()->GetText(), "3 / 3");
    EXPECT_FALSE(rows[1]->Price()->Enabled());
    EXPECT_FALSE(rows[1]->Currency()->Enabled());
    EXPECT_TRUE(rows[1]->State()->Enabled());
    EXPECT_EQ(rows[1]->State()->GetText(), StoreEntry::MaxCaption) << "a bought-out pill says so";
    EXPECT_FALSE(rows[1]->Button()->Interactable());
    EXPECT_FALSE(rows[2]->State()->Enabled());
    // Each row says what it is and what it gives, as the boost's configuration has it.
    for (int i = 0; i < 4; ++i) {
        const PlayerBoostBase& boost = *world.Db->PlayerBoostDb().Find(i);
        EXPECT_EQ(rows[static_cast<std::size_t>(i)]->Caption()->GetText(), boost.Caption());
        EXPECT_EQ(rows[static_cast<std::size_t>(i)]->Effect()->GetText(), boost.Effect());
        EXPECT_FALSE(boost.Effect().empty());
    }
    EXPECT_EQ(rows[2]->Count()->GetText(), "2 / 5");
    const PlayerBoostBase& speed = *world.Db->PlayerBoostDb().Find(2);
    ASSERT_GT(speed.Price.Amount, 0);
    const auto priceAfter = [&](int bought) {
        return std::to_string(speed.BasePrice + bought * speed.Price.Amount);
    };
    EXPECT_EQ(rows[2]->Price()->GetText(), priceAfter(2));
    EXPECT_TRUE(rows[2]->Currency()->HasSprite());
    // Rows stack in the list in boost order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)]->GetTransform().GetSiblingIndex(), i);

    const auto& purchases = ChannelBus<Events::UIBoostPurchaseEvent>::Channel;
    rows[1]->Button()->OnClick().Invoke();
    EXPECT_FALSE(ChannelHelper::CanDrain(purchases)) << "a boost at its maximum ignores taps";
    rows[2]->Button()->OnClick().Invoke();
    EXPECT_EQ(ChannelHelper::Pull(purchases).Value.Id, 2);

    // The life cycle's answer redraws that row; ids without a row are skipped.
    battle().PurchasedBoosts[2] = 3;
    ChannelBus<Events::UIStoreRefreshBoostEvent>::Channel += Events::UIStoreRefreshBoostEvent{2};
    ChannelBus<Events::UIStoreRefreshBoostEvent>::Channel += Events::UIStoreRefreshBoostEvent{4};
    ChannelBus<Events::UIStoreRefreshBoostEvent>::Channel += Events::UIStoreRefreshBoostEvent{-1};
    Frame();
    EXPECT_EQ(rows[2]->Count()->GetText(), "3 / 5");
    EXPECT_EQ(rows[2]->Price()->GetText(), priceAfter(3));

    Bonus()
        .GetTransform()
        .Find("Panel/CloseButton")
        ->GetGameObject()
        .GetComponent<Engine::UI::Button>()
        ->OnClick()
        .Invoke();
    EXPECT_TRUE(ChannelHelper::CanDrain(ChannelBus<Events::UIStoreCloseEvent>::Channel));
}

TEST_F(ShopPopupTest, ReopeningReusesTheRowsInOrderAndDropsStaleRefreshes) {
    Request(PopupType::BonusShop, PopupAction::Show);
    const std::vector<Engine::Ref<StoreEntry>> first = Bonus().InUseItems();
    Request(PopupType::BonusShop, PopupAction::Hide);
    EXPECT_TRUE(Bonus().InUseItems().empty());
    EXPECT_EQ(Bonus().PooledCount(), 4);

    // Pushed while closed: the hidden shop drains it with no rows, and a show drops what is left.
    battle().PurchasedBoosts[0] = 1;
    ChannelBus<Events::UIStoreRefreshBoostEvent>::Channel += Events::UIStoreRefreshBoostEvent{0};
    Frame();
    ChannelBus<Events::UIStoreRefreshBoostEvent>::Channel += Events::UIStoreRefreshBoostEvent{0};
    Request(PopupType::BonusShop, PopupAction::Show);
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<Events::UIStoreRefreshBoostEvent>::Channel));
    EXPECT_EQ(Bonus().InUseItems(), first) << "each boost gets the row it had";
    EXPECT_EQ(Bonus().InUseItems()[0]->Count()->GetText(), "1 / 5") << "with the current count";
    EXPECT_EQ(Bonus().PooledCount(), 0);
}

TEST_F(ShopPopupTest, GunRowsNameTheGunSellOwnedOnesAgainForNothingAndMarkTheOneInHand) {
    const GunDb& guns = world.Db->GunDb();
    battle().PurchasedGuns[2] = 1;  // owned, but the starting gun is in the player's hands
    Request(PopupType::GunShop, PopupAction::Show);
    const auto& rows = Guns().InUseItems();
    ASSERT_EQ(rows.size(), 2u) << "three guns, the first is never offered";
    EXPECT_EQ(rows[0]->Id(), 1);
    EXPECT_EQ(rows[0]->Caption()->GetText(), guns.Find(1)->Caption());
    EXPECT_EQ(rows[1]->Caption()->GetText(), guns.Find(2)->Caption());
    EXPECT_TRUE(rows[0]->Available());
    EXPECT_EQ(rows[0]->Price()->GetText(), std::to_string(guns.Find(1)->Price().Amount));
    EXPECT_FALSE(rows[0]->State()->Enabled()) << "a gun for sale shows its price";
    EXPECT_FALSE(rows[1]->Price()->Enabled()) << "an owned gun shows no price";
    EXPECT_EQ(rows[1]->State()->GetText(), GunShopEntry::OwnedCaption);
    EXPECT_FALSE(rows[1]->Mark()->Enabled());

    // Both rows take a tap: one buys, the owned one asks to be equipped again.
    const auto& selected = ChannelBus<Events::UIGunSelectedEvent>::Channel;
    rows[0]->Button()->OnClick().Invoke();
    rows[1]->Button()->OnClick().Invoke();
    EXPECT_EQ(ChannelHelper::Pull(selected).Value.Id, 1);
    EXPECT_EQ(ChannelHelper::Pull(selected).Value.Id, 2);

    // Equipping an owned gun sends no refresh: the rows follow the gun in hand by themselves.
    battle().ActiveGun = 2;
    Frame();
    EXPECT_EQ(rows[1]->State()->GetText(), GunShopEntry::EquippedCaption);
    EXPECT_TRUE(rows[1]->Mark()->Enabled());
    EXPECT_FALSE(rows[1]->Button()->Interactable());
    rows[1]->Button()->OnClick().Invoke();
    EXPECT_FALSE(ChannelHelper::CanDrain(selected)) << "the gun in hand ignores taps";

    // Bought and equipped: its refresh marks it, and the mark leaves the other row.
    battle().PurchasedGuns[1] = 1;
    battle().ActiveGun = 1;
    ChannelBus<Events::UIStoreRefreshGunsEvent>::Channel += Events::UIStoreRefreshGunsEvent{0};  // no row
    ChannelBus<Events::UIStoreRefreshGunsEvent>::Channel += Events::UIStoreRefreshGunsEvent{1};
    Frame();
    EXPECT_FALSE(rows[0]->Available());
    EXPECT_TRUE(rows[0]->Equipped());
    EXPECT_FALSE(rows[1]->Equipped());
    EXPECT_EQ(rows[1]->State()->GetText(), GunShopEntry::OwnedCaption);
    EXPECT_TRUE(rows[1]->Button()->Interactable());
}

TEST(ShopPopupOneGun, AGunTableOfOneGivesAnEmptyShop) {
    Testing::UITestWorld world([](const Testing::ShippedAssets& assets) {
        assets.Set("db/GunDb.json", "/Data", nlohmann::json::array({"db/guns/Flamer.json"}));
    });
    ASSERT_TRUE(world.Loaded());
    Systems::UISystem system;
    system.Init(*world.State);
    ChannelBus<UIPopupActionEvent>::Channel +=
        UIPopupActionEvent(PopupType::GunShop, PopupAction::Show, true, false);
    system.Refresh(*world.State);
    const auto* shop = dynamic_cast<GunShopPopup*>(system.Find(PopupType::GunShop));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->InUseItems().empty());
}

}  // namespace
}  // namespace Tessel::Pellow::UI
