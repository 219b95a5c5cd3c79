#include "game/systems/resources/CurrencyHelper.h"

#include <gtest/gtest.h>

using Tessel::Pellow::Systems::CurrencyHelper;
using Tessel::Pellow::Systems::CurrencyType;
using Tessel::Pellow::Systems::MutableCurrencyType;

// An exchanger's authored kinds must land on the same resource counts.
TEST(CurrencyHelper, IntoKeepsTheKind) {
    EXPECT_EQ(CurrencyHelper::Into(MutableCurrencyType::Gold), CurrencyType::Gold);
    EXPECT_EQ(CurrencyHelper::Into(MutableCurrencyType::Gears), CurrencyType::Gears);
    EXPECT_EQ(CurrencyHelper::Into(MutableCurrencyType::Gems), CurrencyType::Gems);
}
