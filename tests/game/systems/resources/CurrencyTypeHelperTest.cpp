/*
 * Checks the three yes-or-no answers the helper gives about a currency, one table row for each
 * value.
 */
#include "game/systems/resources/CurrencyTypeHelper.h"

#include <gtest/gtest.h>

using Tessel::Pellow::Systems::CurrencyType;
using Tessel::Pellow::Systems::CurrencyTypeHelper;

TEST(CurrencyTypeHelper, ClassifiesEveryKind) {
    struct Case {
        CurrencyType Type;
        bool Wearable;
        bool ShouldFlyToUI;
        bool Animated;
    };
    // No kind here is both worn and flown to the UI. The last three rows are not real currencies,
    // and they must get a plain no to every question instead of failing.
    const Case cases[] = {
        {CurrencyType::Gold, false, true, true},
        {CurrencyType::Gears, false, true, true},
        {CurrencyType::Gems, true, false, true},
        {CurrencyType::Keys, false, true, false},
        {CurrencyType::None, false, false, false},
        {CurrencyType::Max, false, false, false},
        {static_cast<CurrencyType>(9), false, false, false},  // a value outside the enumeration
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        EXPECT_EQ(CurrencyTypeHelper::Wearable(c.Type), c.Wearable);
        EXPECT_EQ(CurrencyTypeHelper::ShouldFlyToUI(c.Type), c.ShouldFlyToUI);
        EXPECT_EQ(CurrencyTypeHelper::Animated(c.Type), c.Animated);
    }
}
