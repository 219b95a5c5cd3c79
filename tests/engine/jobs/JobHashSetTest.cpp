/*
 * Checks a hash set whose copies share one table. Add and Remove report whether they changed the
 * set, which lets the random test compare every step with std::set. The tests also cover growth
 * seen through an older copy, iteration without repeats, and the reuse of slots that removals
 * leave behind.
 */
#include "engine/jobs/JobHashSet.h"

#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <random>
#include <set>

namespace Engine {
namespace {

TEST(JobHashSetTest, AddContainsRemoveClear) {
    JobHashSet<int> set(4, Allocator::Persistent);
    EXPECT_TRUE(set.Add(3));
    EXPECT_FALSE(set.Add(3));
    EXPECT_TRUE(set.Add(-3));
    EXPECT_TRUE(set.Add(0));
    EXPECT_EQ(set.Count(), 3);
    EXPECT_TRUE(set.Contains(-3));
    EXPECT_FALSE(set.Contains(4));

    EXPECT_TRUE(set.Remove(3));
    EXPECT_FALSE(set.Remove(3));
    EXPECT_FALSE(set.Contains(3));
    EXPECT_EQ(set.Count(), 2);
    EXPECT_TRUE(set.Add(3));  // back after removal

    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_FALSE(set.Contains(0));
    EXPECT_EQ(set.begin(), set.end());
    set.Dispose();
    EXPECT_FALSE(set.IsCreated());
    // A second Dispose on an already released handle has to be harmless.
    set.Dispose();
}

TEST(JobHashSetTest, MatchesAReferenceSetUnderRandomChurnAndIteratesEveryValueOnce) {
    JobHashSet<glm::ivec2> set(8, Allocator::TempJob);
    const JobHashSet<glm::ivec2> copy = set;  // copies share the set, growth included
    std::set<std::pair<int, int>> reference;
    // A fixed seed repeats the same sequence, so a failing step number can be reproduced.
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        // There are 40 * 40 = 1600 possible cells against an initial capacity of 8, so the set has
        // to grow, and 20000 steps bring many duplicates and removals of absent cells.
        const glm::ivec2 cell(static_cast<int>(random() % 40), static_cast<int>(random() % 40));
        const auto key = std::make_pair(cell.x, cell.y);
        if (random() % 3 == 0)
            ASSERT_EQ(copy.Remove(cell), reference.erase(key) == 1) << step;
        else
            ASSERT_EQ(set.Add(cell), reference.insert(key).second) << step;
    }
    EXPECT_EQ(set.Count(), static_cast<int>(reference.size()));
    // Inserting a cell a second time returns false, which exposes a value visited twice; the final
    // comparison exposes a missed one.
    std::set<std::pair<int, int>> seen;
    for (const glm::ivec2& cell : copy)
        EXPECT_TRUE(seen.insert({cell.x, cell.y}).second);
    EXPECT_EQ(seen, reference);
    set.Dispose();
}

TEST(JobHashSetTest, AddRemoveCyclesReuseRemovedSlotsInsteadOfGrowing) {
    JobHashSet<int> set(16, Allocator::Persistent);
    const int capacity = set.Capacity();
    // At most one value is live at a time, but 10000 different ones pass through. If removed slots
    // stayed occupied, the table would fill up and its capacity would change.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(set.Add(i));
        ASSERT_TRUE(set.Remove(i));
    }
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.Capacity(), capacity);
    set.Dispose();
}

}  // namespace
}  // namespace Engine
