#include "game/events/SwapShopTypeEvent.h"

#include <gtest/gtest.h>

using Tessel::Pellow::Events::SwapShopTypeEvent;
using Tessel::Pellow::Systems::ShopType;

TEST(SwapShopTypeEvent, EnteringNamesTheShopAndLeavingNamesNone) {
    // The index comes first in the entering constructor, the type second.
    const SwapShopTypeEvent enter(2, ShopType::Bonuses);
    EXPECT_EQ(enter.ShopId, 2);
    EXPECT_EQ(enter.Type, ShopType::Bonuses);

    const SwapShopTypeEvent leave(ShopType::None);
    EXPECT_EQ(leave.Type, ShopType::None);
    EXPECT_EQ(leave.ShopId, -1);
}
