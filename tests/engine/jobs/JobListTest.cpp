/*
 * Checks a growable list whose copies share length, capacity and storage, so growth or clearing
 * through one handle shows in the others. The tests cover both kinds of removal, resizing, appends
 * that read from the list itself, and repeated disposal. Debug builds also check indices and the
 * lifetime of temporary lists.
 */
#include "engine/jobs/JobList.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine {
namespace {

// Copies the elements into a vector, so a whole list can be compared and printed in one
// expectation.
std::vector<int> Contents(const JobList<int>& list) {
    return {list.begin(), list.end()};
}

TEST(JobListTest, CopiesShareGrowth) {
    JobList<int> owner(2, Allocator::Persistent);
    JobList<int> copy = owner;
    for (int i = 0; i < 100; ++i)
        copy.Add(i);  // grows many times through the copy
    EXPECT_EQ(owner.Length(), 100);
    EXPECT_GE(owner.Capacity(), 100);
    // Equal pointers after growth mean that the owner also sees the new storage, not the block it
    // started with.
    EXPECT_EQ(owner.GetUnsafePtr(), copy.GetUnsafePtr());
    EXPECT_EQ(owner[99], 99);

    owner.Clear();
    EXPECT_EQ(copy.Length(), 0);
    owner.Dispose();
    EXPECT_FALSE(owner.IsCreated());
}

TEST(JobListTest, RemovalsKeepOrMoveElementsAsNamed) {
    struct Case {
        bool SwapBack;
        int Index;
        std::vector<int> Expected;
    };
    // Each list starts as 0 to 4. Removing index 1 by swap-back puts the last value in the gap,
    // giving 0, 4, 2, 3; shifting keeps the order, giving 0, 2, 3, 4. Index 4 is the last element,
    // where both give the same result.
    const Case cases[] = {
        {true, 1, {0, 4, 2, 3}},  {true, 4, {0, 1, 2, 3}},  {true, 0, {4, 1, 2, 3}},
        {false, 1, {0, 2, 3, 4}}, {false, 4, {0, 1, 2, 3}}, {false, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        JobList<int> list(8, Allocator::TempJob);
        for (int i = 0; i < 5; ++i)
            list.Add(i);
        if (c.SwapBack)
            list.RemoveAtSwapBack(c.Index);
        else
            list.RemoveAt(c.Index);
        EXPECT_EQ(Contents(list), c.Expected) << (c.SwapBack ? "swap-back " : "shift ") << c.Index;
        list.Dispose();
    }
}

TEST(JobListTest, ResizeZeroesNewElementsAndAddRangeMayReadItsOwnStorage) {
    JobList<int> list(1, Allocator::Persistent);
    list.Add(5);
    list.Resize(4);
    EXPECT_EQ(Contents(list), (std::vector<int>{5, 0, 0, 0}));
    list.Resize(2);
    EXPECT_EQ(Contents(list), (std::vector<int>{5, 0}));

    // Appending the list to itself grows it while the source range is the old storage.
    list[1] = 6;
    // The length goes from 2 to 4 and then to 8, and the source pointer is taken before each call.
    list.AddRange(list.GetUnsafePtr(), list.Length());
    list.AddRange(list.GetUnsafePtr(), list.Length());
    EXPECT_EQ(Contents(list), (std::vector<int>{5, 6, 5, 6, 5, 6, 5, 6}));

    // Adding one of its own elements while full must read it before growing.
    while (list.Length() < list.Capacity())
        list.Add(1);
    // The list is exactly full here, so this Add has to grow while its argument refers to an
    // element in the storage being replaced.
    list.Add(list[0]);
    EXPECT_EQ(list[list.Length() - 1], 5);
    list.Dispose();
}

TEST(JobListTest, ReleasingAnUnallocatedListDoesNothing) {
    const int live = Memory::LiveAllocations(Allocator::Persistent);
    JobList<int> none;
    EXPECT_FALSE(none.IsCreated());
    EXPECT_EQ(none.Length(), 0);
    EXPECT_EQ(none.begin(), none.end());
    none.Dispose();
    none.Dispose();
    EXPECT_EQ(Memory::LiveAllocations(Allocator::Persistent), live);

    JobList<int> list(4, Allocator::Persistent);
    list.Add(1);
    list.Dispose();
    list.Dispose();  // the second release finds an empty handle
    EXPECT_EQ(Memory::LiveAllocations(Allocator::Persistent), live);
}

#ifdef PELLOW_DEBUG
TEST(JobListDeathTest, TempListDiesAtTheEndOfItsFrameAndIndicesAreChecked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    JobList<int> list(4, Allocator::Temp);
    list.Add(1);
    // The capacity is 4 but the length is 1, so index 1 is rejected: the check goes by length.
    EXPECT_DEATH(list[1] = 0, "index out of range");
    EXPECT_DEATH(list.RemoveAtSwapBack(1), "index out of range");
    Memory::EndFrame();
    // Adding is checked as well as indexing, since it too would write to memory whose frame is
    // over.
    EXPECT_DEATH(list.Add(2), "Temp JobList used after the frame");
}
#else
TEST(JobListDeathTest, TempListDiesAtTheEndOfItsFrameAndIndicesAreChecked) {
    GTEST_SKIP() << "checks exist in debug builds only";
}
#endif

}  // namespace
}  // namespace Engine
