#include "core/math/StringHelper.h"

#include <gtest/gtest.h>

using Tessel::Pellow::Utils::StringHelper;

// Desktop builds are 64-bit, the web build is 32-bit: both layouts are checked wherever this runs.
TEST(StringHelper, ObjectSizeFollowsThePointerSizeOfTheTarget) {
    const bool wide = sizeof(void*) == 8;
    EXPECT_EQ(StringHelper::StringHeaderSize, wide ? 20 : 12);
    EXPECT_EQ(StringHelper::CalculateStringObjectByteLength(0), wide ? 20 : 12);
    EXPECT_EQ(StringHelper::CalculateStringObjectByteLength(10), wide ? 32 : 24);
    EXPECT_EQ(StringHelper::CalculateStringObjectByteLength(12), wide ? 32 : 24);
}

TEST(StringHelper, AlignmentRoundsUpToFour) {
    const int cases[][2] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {30, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(StringHelper::FixStringAlignment(c[0]), c[1]) << c[0];
}
