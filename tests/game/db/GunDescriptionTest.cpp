/*
 * Takes the guns from id 1 upward and checks that each becomes available exactly at its price, and
 * that buying it marks it owned and queues one payment event. Availability reads the camp's counts
 * directly, while the payment shows only in the drained channel, so each pass empties it before
 * the next purchase.
 */
#include "game/db/GunDescription.h"

#include <gtest/gtest.h>

#include "game/db/GunDb.h"
#include "game/events/AddResourcesEvent.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow {
namespace {

using Systems::Testing::CampFixture;
using Systems::Testing::Drain;

TEST(GunDescription, APurchaseMarksTheGunOwnedAndPaysItsPriceOnlyWhenHeld) {
    CampFixture camp;
    const GunDb& guns = camp.Level.Db->GunDb();
    ASSERT_GE(guns.Length(), 2);
    for (int id = 1; id < guns.Length(); ++id) {
        const GunDescription& gun = *guns.Find(id);
        SCOPED_TRACE(gun.CaptionKey());
        const GunDescription::Resource price = gun.Price();
        ASSERT_GT(price.Amount, 0);

        // One unit below the price, then the price itself, pins the comparison as inclusive.
        camp.Count(price.Currency) = price.Amount - 1;
        EXPECT_FALSE(GunDescription::Available(camp.State, gun));
        camp.Count(price.Currency) = price.Amount;
        EXPECT_TRUE(GunDescription::Available(camp.State, gun));

        GunDescription::Purchase(camp.State, gun);
        EXPECT_EQ(camp.Battle.PurchasedGuns[id], 1);
        EXPECT_EQ(camp.Battle.ActiveGun, 0) << "equipping is the caller's part";
        const auto payments = Drain<Events::AddResourcesEvent>();
        ASSERT_EQ(payments.size(), 1u);
        EXPECT_FALSE(payments[0].ToEnqueue.IsCreated());
        ASSERT_EQ(payments[0].ToDequeue.Length(), 1);
        // Costs travel as negative amounts: a price of 50 is queued as -50.
        EXPECT_EQ(payments[0].ToDequeue[0], (Systems::ResourceValue{-price.Amount, price.Currency}));
        EXPECT_EQ(payments[0].Mutation.Reason, Systems::ResourceMutationReason::Internal);
    }
}

}  // namespace
}  // namespace Tessel::Pellow
