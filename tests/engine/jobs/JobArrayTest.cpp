/*
 * Checks an array handle whose copies point at the same storage. The owner allocates with a chosen
 * allocator and must dispose explicitly; the live allocation counter shows that the storage is
 * released once. Debug builds add checks for bad indices, for use after disposal and for temporary
 * arrays kept past their frame, which the death tests trigger.
 */
#include "engine/jobs/JobArray.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

namespace Engine {
namespace {

TEST(JobArrayTest, CopiesShareStorageAndDisposeResetsOnlyItsOwnHandle) {
    // The counter covers the whole process, so the test compares against its starting value and
    // not against zero.
    const int live = Memory::LiveAllocations(Allocator::Persistent);
    JobArray<int> owner(5, Allocator::Persistent);
    ASSERT_TRUE(owner.IsCreated());
    EXPECT_EQ(owner.Length(), 5);
    for (int v : owner)
        EXPECT_EQ(v, 0);  // ClearMemory by default

    const JobArray<int> copy = owner;
    copy[2] = 7;  // a const handle still writes the shared elements
    EXPECT_EQ(owner[2], 7);
    EXPECT_EQ(copy.GetUnsafePtr(), owner.GetUnsafePtr());

    // This frees the storage but cannot reach the other handle: copy still holds the old pointer
    // and must not be used from here on.
    owner.Dispose();
    EXPECT_FALSE(owner.IsCreated());
    EXPECT_EQ(owner.Length(), 0);
    EXPECT_EQ(owner.GetAllocator(), Allocator::Invalid);
    EXPECT_EQ(Memory::LiveAllocations(Allocator::Persistent), live);
    owner.Dispose();  // twice: nothing more to release
    EXPECT_EQ(Memory::LiveAllocations(Allocator::Persistent), live);
}

TEST(JobArrayTest, DisposingAnUnallocatedArrayDoesNothing) {
    const int live = Memory::LiveAllocations(Allocator::Persistent);
    JobArray<float> none;
    EXPECT_FALSE(none.IsCreated());
    EXPECT_EQ(none.begin(), none.end());
    none.Dispose();
    EXPECT_FALSE(none.IsCreated());
    EXPECT_EQ(Memory::LiveAllocations(Allocator::Persistent), live);
}

TEST(JobArrayTest, CopyFromAndZeroLength) {
    // Zeroing can be skipped because iota writes every element, 10 to 13, before anything reads
    // them.
    JobArray<int> source(4, Allocator::TempJob, ClearOption::UninitializedMemory);
    std::iota(source.begin(), source.end(), 10);
    JobArray<int> target(4, Allocator::Persistent);
    target.CopyFrom(source);
    EXPECT_EQ(target[0], 10);
    EXPECT_EQ(target[3], 13);
    const std::array<int, 4> values{1, 2, 3, 4};
    target.CopyFrom(values);
    EXPECT_EQ(target[3], 4);

    JobArray<int> empty(0, Allocator::Persistent);
    // A zero-length array counts as created, unlike a default-constructed handle, and is disposed
    // in the same way.
    EXPECT_TRUE(empty.IsCreated());
    EXPECT_EQ(empty.begin(), empty.end());
    empty.Dispose();
    source.Dispose();
    target.Dispose();
}

#ifdef PELLOW_DEBUG
TEST(JobArrayDeathTest, TempArrayDiesAtTheEndOfItsFrame) {
    // This style runs the test binary again for each death check, instead of carrying on in a
    // plain fork of the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    JobArray<int> temp(4, Allocator::Temp);
    temp[0] = 1;  // fine during the frame
    // Ending the frame invalidates the array although its handle has not changed.
    Memory::EndFrame();
    EXPECT_DEATH(temp[0] = 2, "Temp JobArray used after the frame");
    EXPECT_DEATH((void)temp.GetUnsafePtr(), "Temp JobArray used after the frame");
}

TEST(JobArrayDeathTest, IndexOutOfRangeAndUseAfterDisposeAssert) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    JobArray<int> array(3, Allocator::Persistent);
    // The valid indices are 0 to 2, so 3 and -1 are the nearest values outside.
    EXPECT_DEATH(array[3] = 1, "index out of range");
    EXPECT_DEATH(array[-1] = 1, "index out of range");
    array.Dispose();
    EXPECT_DEATH(array[0] = 1, "after Dispose");
}
#else
// Keeps the test name in builds without the checks and reports it there as skipped.
TEST(JobArrayDeathTest, TempArrayDiesAtTheEndOfItsFrame) {
    GTEST_SKIP() << "checks exist in debug builds only";
}
#endif

}  // namespace
}  // namespace Engine
