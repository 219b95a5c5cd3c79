/*
 * Runs the shipped boosts against a fixture camp to check when a boost can be bought, what it
 * charges and what it changes. Availability is read straight from the purchased level and the held
 * currency. A payment instead goes out as an event, so the counts move only after the resource
 * step has consumed it, and the tests either drain that event or run the step themselves.
 */
#include "game/db/PlayerBoostBase.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "game/db/PlayerBagBoost.h"
#include "game/db/PlayerBoostDb.h"
#include "game/db/PlayerFirePowerBoost.h"
#include "game/db/PlayerMovementSpeedBoost.h"
#include "game/db/PlayerProcessSpeedBoost.h"
#include "game/events/AddResourcesEvent.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow {
namespace {

using Systems::CurrencyType;
using Systems::Testing::CampFixture;
using Systems::Testing::Drain;

// The shipped boost of kind K.
template <class K>
const K& Find(const DbManager& db) {
    // Returns the first match in id order; a missing kind throws, so the test fails instead of
    // going on with a null pointer.
    for (int id = 0; id < db.PlayerBoostDb().Length(); ++id)
        if (const auto* kind = dynamic_cast<const K*>(db.PlayerBoostDb().Find(id))) return *kind;
    throw std::runtime_error("no boost of this kind is shipped");
}

// The result never equals the argument: Gold gives Gears, and everything else gives Gold.
CurrencyType Other(CurrencyType currency) {
    return currency == CurrencyType::Gold ? CurrencyType::Gears : CurrencyType::Gold;
}

TEST(PlayerBoostBase, EveryKindIsAvailableBelowItsQuantityWithThePriceInItsCurrency) {
    CampFixture camp;
    const PlayerBoostDb& boosts = camp.Level.Db->PlayerBoostDb();
    ASSERT_GT(boosts.Length(), 0);
    for (int id = 0; id < boosts.Length(); ++id) {
        const PlayerBoostBase& boost = *boosts.Find(id);
        SCOPED_TRACE(boost.Caption());
        ASSERT_GT(boost.Quantity(), 0);
        // The highest level that still allows a purchase: with a quantity of 5, a boost bought 4
        // times can be bought once more, and at 5 it is sold out.
        const int last = boost.Quantity() - 1;
        const int price = boost.CalculatePrice(last);
        // Each row differs from the first in the one condition that should refuse the sale. In the
        // last row 1 << 30 (1,073,741,824) still fits a 32-bit int and is meant to rule out money
        // as the cause.
        const struct {
            const char* Name;
            int Level;
            int Held;
            int HeldOther;
            bool Available;
        } cases[] = {
            {"the price exactly, one purchase left", last, price, 0, true},
            {"one short of the price", last, price - 1, 0, false},
            {"the price only in another currency", last, 0, price, false},
            {"bought to its quantity, however rich", boost.Quantity(), 1 << 30, 1 << 30, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            camp.Battle.PurchasedBoosts[id] = c.Level;
            camp.Count(boost.Currency()) = c.Held;
            // The camp is shared by all rows, so both counts are rewritten each time; a leftover
            // amount from the row before could otherwise decide the result.
            camp.Count(Other(boost.Currency())) = c.HeldOther;
            EXPECT_EQ(PlayerBoostBase::Available(camp.State, boost), c.Available);
            EXPECT_EQ(boost.Available(camp.State), c.Available);
        }
    }
}

TEST(PlayerBoostBase, ThePaymentIsAnInternalChargeOfOneAmount) {
    // The caller passes a positive cost and the event carries it negated, 12 becoming -12.
    PlayerBoostBase::SendMoneyMessage(CurrencyType::Gears, 12);
    const auto events = Drain<Events::AddResourcesEvent>();
    ASSERT_EQ(events.size(), 1u);
    const Events::AddResourcesEvent& event = events[0];
    EXPECT_FALSE(event.ToEnqueue.IsCreated());
    ASSERT_EQ(event.ToDequeue.Length(), 1);
    EXPECT_EQ(event.ToDequeue[0], (Systems::ResourceValue{-12, CurrencyType::Gears}));
    EXPECT_EQ(event.Mutation,
              Systems::ResourceMutation(Systems::ResourceMutationReason::Internal, glm::ivec3(0)));
}

TEST(PlayerBoostBase, ApplyChargesThePriceAtTheCurrentLevelAndTakesEffect) {
    CampFixture camp;
    const DbManager& db = *camp.Level.Db;
    Systems::BattleState& battle = camp.Battle;
    battle.MeltingParamsPtr() = {2.55f, 0.0f, 3.5f};
    battle.ActivePlayerParamsPtr().MoveSpeed = 5.5f;
    camp.Count(CurrencyType::Gold) = 10000;
    camp.Count(CurrencyType::Gears) = 10000;

    // Each boost once more after one purchase, then the counts and the effect.
    const auto charged = [&](const PlayerBoostBase& boost) {
        // The level is set before Apply because the price depends on it; this is why the
        // expectations below use the price at level 1, even for a boost applied twice.
        battle.PurchasedBoosts[boost.Id()] = 1;
        const int before = camp.Count(boost.Currency());
        boost.Apply(camp.State);
        // Without this step the payment would still be waiting in its channel and the difference
        // would be 0. Going from 10000 to 9988 returns 12.
        Systems::LifeCycleSystem::UpdateResources(camp.State);
        return before - camp.Count(boost.Currency());
    };

    const auto& bag = Find<PlayerBagBoost>(db);
    const int capacity = battle.BagCapacity;
    EXPECT_EQ(charged(bag), bag.CalculatePrice(1));
    EXPECT_EQ(battle.BagCapacity, capacity + bag.Extend());
    EXPECT_GE(battle.PlayerBag.Capacity(), battle.BagCapacity) << "the new slots have room at once";

    const auto& fire = Find<PlayerFirePowerBoost>(db);
    EXPECT_EQ(charged(fire), fire.CalculatePrice(1));
    // The base power must stay as set, since the gain goes into the separate bonus, which started
    // at 0. The fire length has no such split and grows in its base value.
    EXPECT_FLOAT_EQ(battle.MeltingParamsPtr().BaseMeltingPower, 2.55f);
    EXPECT_FLOAT_EQ(battle.MeltingParamsPtr().MeltingPowerBonus, fire.MeltingPower());
    EXPECT_FLOAT_EQ(battle.MeltingParamsPtr().BaseFireLength, 3.5f + fire.FireLineLength());
    // With a gain of zero the equalities above would hold even if Apply had changed nothing.
    ASSERT_GT(fire.MeltingPower(), 0.0f);
    ASSERT_GT(fire.FireLineLength(), 0.0f);

    const auto& movement = Find<PlayerMovementSpeedBoost>(db);
    // The level 1 price written out as the base plus one step: a base of 10 and a step of 5 would
    // give 15.
    EXPECT_EQ(charged(movement), movement.BasePrice + movement.Price.Amount);
    EXPECT_FLOAT_EQ(battle.ActivePlayerParamsPtr().MoveSpeed, 5.5f + movement.BoostAmount());

    // The process factor is replaced, never compounded.
    const auto& process = Find<PlayerProcessSpeedBoost>(db);
    EXPECT_EQ(charged(process), process.CalculatePrice(1));
    EXPECT_FLOAT_EQ(battle.ProcessSpeedMultiplier, process.BoostAmount());
    // A second application at the same level: a factor of 1.5 has to stay 1.5 and not become 2.25.
    charged(process);
    EXPECT_FLOAT_EQ(battle.ProcessSpeedMultiplier, process.BoostAmount());
    // A factor of 1 would hide compounding, because 1 times 1 is still 1.
    ASSERT_NE(process.BoostAmount(), 1.0f);
}

}  // namespace
}  // namespace Tessel::Pellow
