/*
 * Pins down that an option keeps its presence apart from its value through conversion, printing,
 * comparison, unpacking and fallback. An absent option still converts to the default of its type,
 * so code that must tell absence from a real default has to look at the flag.
 */
#include "core/Option.h"

#include <gtest/gtest.h>

#include <string>

#include "core/OptionHelper.h"

using Corvane::Core::Option;
using Corvane::Core::OptionHelper;

namespace {
// The member defaults make Record{} a known value, and the defaulted equality lets the tests
// compare whole records.
struct Record {
    int A = 0;
    float B = 0.f;
    bool operator==(const Record&) const = default;
};
}  // namespace

TEST(Option, AbsentConvertsToTheTypeDefaultAndPrintsEmpty) {
    const int asInt = Option<int>::None;
    const Record asRecord = Option<Record>::None;
    const int* asPointer = Option<const int*>::None;
    EXPECT_EQ(asInt, 0);
    EXPECT_EQ(asRecord, Record{});
    EXPECT_EQ(asPointer, nullptr);
    EXPECT_FALSE(Option<int>::None.HasValue);
    EXPECT_EQ(Option<int>::None, Option<int>());
    EXPECT_EQ(Option<int>::None.ToString(), "Empty");
    EXPECT_EQ(Option<std::string>().ToString(), "Empty");
}

TEST(Option, PresentValueConvertsAndPrintsItself) {
    const Option<int> five(5);
    const int value = five;
    EXPECT_EQ(value, 5);
    EXPECT_EQ(five.ToString(), "5");
    EXPECT_EQ(Option<std::string>("Empty").ToString(), "Empty");  // the text of the value, not a marker
    EXPECT_EQ(OptionHelper::AsOption(2.5f).ToString(), "2.5");

    // Presence is its own flag: a null pointer still counts as present.
    const Option<const int*> null(nullptr);
    EXPECT_TRUE(null.HasValue);
    EXPECT_NE(null, Option<const int*>::None);
}

TEST(Option, StructuredBindingGivesPresenceThenValue) {
    auto [has, value] = OptionHelper::AsOption(7);
    EXPECT_TRUE(has);
    EXPECT_EQ(value, 7);

    const Option<Record> absent;
    const auto& [hasRecord, record] = absent;
    EXPECT_FALSE(hasRecord);
    EXPECT_EQ(record, Record{});

    // Both outputs start at values that differ from the expected ones, so a call that wrote
    // nothing would fail. The payload 0 equals the int default, so presence cannot be derived from
    // it.
    bool deconstructedHas = false;
    int deconstructed = -1;
    Option<int>(0).Deconstruct(deconstructedHas, deconstructed);
    EXPECT_TRUE(deconstructedHas);
    EXPECT_EQ(deconstructed, 0);
}

TEST(OptionHelper, UnwrapDecidesByPresenceNotByValue) {
    EXPECT_EQ(OptionHelper::Unwrap(OptionHelper::AsOption(0), 42), 0);
    EXPECT_EQ(OptionHelper::Unwrap(Option<int>::None, 42), 42);
    EXPECT_EQ(OptionHelper::Unwrap(Option<std::string>("a"), std::string("b")), "a");
}
