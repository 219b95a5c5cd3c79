/*
 * Checks the text form of a resource: the name of the kind, a colon and the amount, with a
 * negative amount keeping its sign.
 */
#include "game/systems/resources/SerializedResource.h"

#include <gtest/gtest.h>

#include <string>

using Tessel::Pellow::Systems::CurrencyType;
using Tessel::Pellow::Systems::MutableCurrencyType;
using Tessel::Pellow::Systems::SerializedResource;

TEST(SerializedResource, PrintsTheCurrencyNameAndAmount) {
    struct Case {
        SerializedResource<CurrencyType> Resource;
        std::string Text;
    };
    const Case cases[] = {
        {{25, CurrencyType::Gold}, "Gold: 25"},
        {{3, CurrencyType::Gems}, "Gems: 3"},
        {{-4, CurrencyType::Gears}, "Gears: -4"},
        {{1, CurrencyType::Keys}, "Keys: 1"},
        {{0, CurrencyType::None}, "None: 0"},
        {{2, static_cast<CurrencyType>(7)}, "7: 2"},  // an unnamed value shows as its number
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Resource.ToString(), c.Text);

    // The template is also used with the exchanger's own enumeration, and the same kind must print
    // the same name there.
    EXPECT_EQ((SerializedResource<MutableCurrencyType>{12, MutableCurrencyType::Gears}).ToString(),
              "Gears: 12");
}
