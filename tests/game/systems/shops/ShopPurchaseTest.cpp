// The life cycle's purchase handlers, on the shipped boosts and guns, while a shop pauses play.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "game/db/GunDb.h"
#include "game/db/PlayerBagBoost.h"
#include "game/db/PlayerBoostDb.h"
#include "game/db/PlayerMovementSpeedBoost.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/events/SyncPlayerWeaponSwapEvent.h"
#include "game/events/UIBoostPurchaseEvent.h"
#include "game/events/UIGunSelectedEvent.h"
#include "game/events/UIStoreRefreshBoostEvent.h"
#include "game/events/UIStoreRefreshGunsEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/world/WorldSyncSystem.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::CampFixture;
using Testing::Drain;

// Sets the paused phase before any request is queued, so every purchase here is handled while play
// stands still. Buy and Select just queue events on static channels; their effects appear once
// Step has run the life cycle system for a frame.
struct ShopVisit : CampFixture {
    ShopVisit() { State.Phase = GamePhase::BattlePause; }

    // Returns the first entry, by rising id, whose runtime type is K or derives from it, so the
    // tests need no fixed boost ids.
    template <class K>
    const K& Boost() const {
        const PlayerBoostDb& boosts = Level.Db->PlayerBoostDb();
        for (int id = 0; id < boosts.Length(); ++id)
            if (const auto* kind = dynamic_cast<const K*>(boosts.Find(id))) return *kind;
        throw std::runtime_error("no boost of this kind is shipped");
    }
    static void Buy(int boostId) {
        ChannelBus<Events::UIBoostPurchaseEvent>::Channel += Events::UIBoostPurchaseEvent{boostId};
    }
    static void Select(int gunId) {
        ChannelBus<Events::UIGunSelectedEvent>::Channel += Events::UIGunSelectedEvent{gunId};
    }
    void Step() const {
        Frame([&] { LifeCycleSystem().Refresh(State); });
    }
    // Empties the whole sound channel while counting, so sounds of other types are discarded too
    // and the next call counts just what was queued since.
    static int PurchaseSounds() {
        int n = 0;
        for (const auto& e : Drain<Events::PlaySoundEffectEvent>())
            n += e.Type == AudioEffectType::Purchase ? 1 : 0;
        return n;
    }
};

// Both purchases are queued before a single frame. Each is affordable alone, so a handler that
// compared both with the gold held at the start of the frame would also grant the second one in
// the -1 round.
TEST(ShopPurchase, EachQueuedPurchaseIsTestedAgainstTheCountsTheOnesBeforeLeft) {
    for (int spare : {-1, 0}) {
        SCOPED_TRACE("gold beyond both prices: " + std::to_string(spare));
        ShopVisit shop;
        const auto& bag = shop.Boost<PlayerBagBoost>();
        const auto& movement = shop.Boost<PlayerMovementSpeedBoost>();
        ASSERT_EQ(bag.Currency(), CurrencyType::Gold);
        ASSERT_EQ(movement.Currency(), CurrencyType::Gold);
        const int bagPrice = bag.CalculatePrice(0), movementPrice = movement.CalculatePrice(0);
        // With spare at -1 the bag leaves movementPrice - 1, one short for the movement boost; at
        // 0 it leaves exactly movementPrice, which must be enough.
        shop.Count(CurrencyType::Gold) = bagPrice + movementPrice + spare;
        const float speed = shop.Battle.ActivePlayerParamsPtr().MoveSpeed;

        ShopVisit::Buy(bag.Id());
        ShopVisit::Buy(movement.Id());
        shop.Step();

        const bool both = spare >= 0;
        EXPECT_EQ(shop.Battle.PurchasedBoosts[bag.Id()], 1);
        EXPECT_EQ(shop.Battle.PurchasedBoosts[movement.Id()], both ? 1 : 0);
        EXPECT_EQ(shop.Count(CurrencyType::Gold), both ? spare : movementPrice + spare);
        EXPECT_FLOAT_EQ(shop.Battle.ActivePlayerParamsPtr().MoveSpeed,
                        both ? speed + movement.BoostAmount() : speed);
        const auto refreshed = Drain<Events::UIStoreRefreshBoostEvent>();
        // Asserted rather than expected, because the next line indexes the first element. The bag
        // was queued first, so it leads in both rounds.
        ASSERT_EQ(refreshed.size(), both ? 2u : 1u);
        EXPECT_EQ(refreshed[0].Id, bag.Id());
        EXPECT_EQ(ShopVisit::PurchaseSounds(), both ? 2 : 1);
    }
}

TEST(ShopPurchase, TheMovementBoostChargesItsGrowingPriceExactlyUpToItsQuantity) {
    ShopVisit shop;
    const auto& movement = shop.Boost<PlayerMovementSpeedBoost>();
    const int id = movement.Id();
    const float speed = shop.Battle.ActivePlayerParamsPtr().MoveSpeed;
    // Starting from 0 makes the first comparison also demand a positive price.
    int previous = 0;
    for (int level = 0; level < movement.Quantity(); ++level) {
        SCOPED_TRACE(level);
        // The bonus shop shows this price on the boost's row.
        const int shown = movement.CalculatePrice(level);
        EXPECT_EQ(shown, movement.BasePrice + level * movement.Price.Amount);
        EXPECT_GT(shown, previous) << "each purchase costs more than the last";
        previous = shown;
        // Holding exactly the shown price lets the check for 0 below prove both that it suffices
        // and that the charge is no other amount.
        shop.Count(CurrencyType::Gold) = shown;
        ShopVisit::Buy(id);
        shop.Step();
        EXPECT_EQ(shop.Count(CurrencyType::Gold), 0);
        EXPECT_EQ(shop.Battle.PurchasedBoosts[id], level + 1);
    }
    EXPECT_FLOAT_EQ(shop.Battle.ActivePlayerParamsPtr().MoveSpeed,
                    speed + static_cast<float>(movement.Quantity()) * movement.BoostAmount());

    // Sold out: nothing more is taken, however much the player holds.
    shop.Count(CurrencyType::Gold) = 1 << 20;
    // Throws away the refreshes of the successful purchases, so the empty channel below speaks for
    // the refused one alone.
    Drain<Events::UIStoreRefreshBoostEvent>();
    ShopVisit::Buy(id);
    shop.Step();
    EXPECT_EQ(shop.Battle.PurchasedBoosts[id], movement.Quantity());
    EXPECT_EQ(shop.Count(CurrencyType::Gold), 1 << 20);
    EXPECT_TRUE(Drain<Events::UIStoreRefreshBoostEvent>().empty());
}

// The steps build on each other and must keep their order: a refused purchase, two paid ones, then
// a switch back to a gun already owned. Gun 0 is the active one at the start.
TEST(ShopPurchase, GunsAreBoughtOnceThenEquippedForFreeAndTheActiveOneIsIgnored) {
    ShopVisit shop;
    const GunDb& guns = shop.Level.Db->GunDb();
    ASSERT_GE(guns.Length(), 3);
    const GunDescription& first = *guns.Find(1);
    const GunDescription& second = *guns.Find(2);
    // Step changes the battle state but does not run the world sync, so the sync is called here
    // before the figure's gun is read. Without a gun the name is empty.
    const auto equipped = [&] {
        WorldSyncSystem::SyncWeapon(shop.State);
        const View::GunView* gun = shop.PlayerView->ActiveGun();
        return gun == nullptr ? std::string() : gun->GetGameObject().Name();
    };
    const auto swaps = [] { return Drain<Events::SyncPlayerWeaponSwapEvent>().size(); };

    // Too poor for the first gun, then selecting the active one: nothing happens either time.
    shop.Count(first.Price().Currency) = first.Price().Amount - 1;
    ShopVisit::Select(1);
    ShopVisit::Select(0);
    shop.Step();
    EXPECT_EQ(shop.Battle.ActiveGun, 0);
    EXPECT_EQ(shop.Battle.PurchasedGuns[1], 0);
    EXPECT_EQ(swaps(), 0u);
    EXPECT_EQ(ShopVisit::PurchaseSounds(), 0);

    // Bought and equipped; the world sync swaps the figure's gun for it.
    shop.Count(first.Price().Currency) = first.Price().Amount;
    // Added rather than assigned: when both guns share a currency, an assignment would wipe out
    // the money for the first.
    shop.Count(second.Price().Currency) += second.Price().Amount;
    ShopVisit::Select(1);
    shop.Step();
    EXPECT_EQ(shop.Battle.ActiveGun, 1);
    EXPECT_EQ(shop.Battle.PurchasedGuns[1], 1);
    EXPECT_EQ(shop.Count(first.Price().Currency),
              first.Price().Currency == second.Price().Currency ? second.Price().Amount : 0);
    EXPECT_EQ(equipped(), first.View().Template()->Name());
    const auto refreshed = Drain<Events::UIStoreRefreshGunsEvent>();
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0].Id, 1);
    EXPECT_EQ(ShopVisit::PurchaseSounds(), 1);

    ShopVisit::Select(2);
    shop.Step();
    EXPECT_EQ(shop.Battle.ActiveGun, 2);
    EXPECT_EQ(equipped(), second.View().Template()->Name());
    // Clears what the second purchase sent, so the checks at the end see the events of the switch
    // back alone.
    Drain<Events::UIStoreRefreshGunsEvent>();
    ShopVisit::PurchaseSounds();

    // Back to the owned first gun: equipped with no payment, no shop refresh and no purchase sound.
    const int gold = shop.Count(CurrencyType::Gold), gears = shop.Count(CurrencyType::Gears);
    ShopVisit::Select(1);
    shop.Step();
    EXPECT_EQ(shop.Battle.ActiveGun, 1);
    EXPECT_EQ(shop.Count(CurrencyType::Gold), gold);
    EXPECT_EQ(shop.Count(CurrencyType::Gears), gears);
    EXPECT_EQ(equipped(), first.View().Template()->Name());
    EXPECT_TRUE(Drain<Events::UIStoreRefreshGunsEvent>().empty());
    EXPECT_EQ(ShopVisit::PurchaseSounds(), 0);
}

// Covers both ends of each table: -1 lies below the first id, and Length() is the first id past
// the last entry.
TEST(ShopPurchase, RequestsForEntriesTheTablesDoNotHoldAreIgnored) {
    ShopVisit shop;
    shop.Count(CurrencyType::Gold) = 1 << 20;
    ShopVisit::Buy(-1);
    ShopVisit::Buy(shop.Level.Db->PlayerBoostDb().Length());
    ShopVisit::Select(-1);
    ShopVisit::Select(shop.Level.Db->GunDb().Length());
    shop.Step();
    EXPECT_EQ(shop.Count(CurrencyType::Gold), 1 << 20);
    EXPECT_EQ(shop.Battle.ActiveGun, 0);
    EXPECT_EQ(ShopVisit::PurchaseSounds(), 0);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
