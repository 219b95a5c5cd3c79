/*
 * Covers bounds checks, guarded look-ups and the shuffle of a list. The shuffle is checked by
 * replaying its algorithm from the same seed, which pins both the order and how much of the shared
 * random sequence is consumed.
 */
#include "core/db/ArrayHelper.h"

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Random.h"

namespace {

using Corvane::Core::Helpers::ArrayHelper;

TEST(ArrayHelper, BoundsAndLookUps) {
    const std::vector<int> list{4, 5, 6};
    EXPECT_TRUE(ArrayHelper::InBounds(list, 0));
    EXPECT_TRUE(ArrayHelper::InBounds(list, 2));
    EXPECT_FALSE(ArrayHelper::InBounds(list, 3));
    EXPECT_FALSE(ArrayHelper::InBounds(list, -1));

    int value = 99;
    EXPECT_TRUE(ArrayHelper::TryGet(list, 1, value));
    EXPECT_EQ(value, 5);
    // Set back to 99 so that the 0 below proves a failed look-up overwrites the output.
    value = 99;
    EXPECT_FALSE(ArrayHelper::TryGet(list, 3, value));  // an index equal to the count
    EXPECT_EQ(value, 0);

    const std::vector<int>* absent = nullptr;
    const std::vector<int> empty;
    EXPECT_TRUE(ArrayHelper::IsNullOrEmpty(absent));
    EXPECT_TRUE(ArrayHelper::IsNullOrEmpty(&empty));
    EXPECT_FALSE(ArrayHelper::IsNullOrEmpty(&list));
}

// Shuffle visits min(1 + n / 2, n) positions and swaps each with a drawn one: the number of draws and
// the resulting order must both follow from the shared random source.
TEST(ArrayHelper, ShuffleDrawsHalfPlusOneAndSwapsWithTheDraws) {
    struct Case {
        int Count;
        int Draws;
    };
    // Count 0 gives 1 + 0 / 2 = 1, which the cap lowers to 0 draws. Counts 4 and 5 both give 3, as
    // the division drops the remainder.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{4, 3}, Case{5, 3}, Case{9, 5}}) {
        SCOPED_TRACE(c.Count);
        std::vector<int> list(static_cast<size_t>(c.Count));
        std::iota(list.begin(), list.end(), 0);

        Engine::Random::InitState(1234);
        ArrayHelper::Shuffle(list);
        // The number drawn next marks how far the shuffle advanced the source; the replay must
        // arrive at the same one.
        const int after = Engine::Random::Range(0, 1 << 30);

        Engine::Random::InitState(1234);
        std::vector<int> expected(static_cast<size_t>(c.Count));
        std::iota(expected.begin(), expected.end(), 0);
        for (int i = 0; i < c.Draws; ++i)
            std::swap(expected[static_cast<size_t>(i)],
                      expected[static_cast<size_t>(Engine::Random::Range(0, c.Count))]);

        EXPECT_EQ(Engine::Random::Range(0, 1 << 30), after) << "a different number of draws";
        EXPECT_EQ(list, expected);
    }
}

}  // namespace
