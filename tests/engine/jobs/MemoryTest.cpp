/*
 * Exercises the engine's Memory allocator through its public functions: alignment, live counters,
 * the frame arena, the leak report, threads and the debug checks on Free. Persistent and TempJob
 * blocks go back through Free with the kind they came from, while Temp blocks stay until EndFrame
 * drops them all together. The heap tests read the live counters first and compare against that
 * start, so blocks held elsewhere in the process do not disturb them.
 */
#include "engine/jobs/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"

namespace Engine {
namespace {

TEST(MemoryTest, HeapKindsTrackCountAndBytesAndHonourAlignment) {
    for (Allocator kind : {Allocator::Persistent, Allocator::TempJob}) {
        const int count = Memory::LiveAllocations(kind);
        const size_t bytes = Memory::LiveBytes(kind);
        std::vector<void*> blocks;
        // One 100-byte block for each alignment, so a run that ends well has taken four blocks and
        // 400 bytes. 100 is not a multiple of 8, 64 or 256, so the size alone cannot make the next
        // block land on a good address.
        for (size_t align : {size_t(1), size_t(8), size_t(64), size_t(256)}) {
            void* p = Memory::Allocate(100, align, kind, "AlignTest");
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << ToString(kind) << " align " << align;
            blocks.push_back(p);
        }
        EXPECT_EQ(Memory::LiveAllocations(kind), count + 4);
        // The byte counter holds the sizes asked for, 4 x 100; padding spent on alignment must not
        // show up in it.
        EXPECT_EQ(Memory::LiveBytes(kind), bytes + 400);
        for (void* p : blocks)
            Memory::Free(p, kind);
        EXPECT_EQ(Memory::LiveAllocations(kind), count);
        EXPECT_EQ(Memory::LiveBytes(kind), bytes);
    }
}

TEST(MemoryTest, ZeroSizeAllocationsAreDistinct) {
    void* a = Memory::Allocate(0, 4, Allocator::Persistent);
    void* b = Memory::Allocate(0, 4, Allocator::Persistent);
    void* c = Memory::Allocate(0, 4, Allocator::Temp);
    void* d = Memory::Allocate(0, 4, Allocator::Temp);
    // Two null results would compare equal, so this also rules out answering both empty requests
    // with null.
    EXPECT_NE(a, b);
    EXPECT_NE(c, d);
    Memory::Free(a, Allocator::Persistent);
    Memory::Free(b, Allocator::Persistent);
}

TEST(MemoryTest, TempBlocksLiveUntilEndFrameAndFreeingThemDoesNothing) {
    const uint32_t epoch = Memory::FrameEpoch();
    auto* p = static_cast<int*>(Memory::Allocate(sizeof(int) * 16, alignof(int), Allocator::Temp));
    p[15] = 42;
    Memory::Free(p, Allocator::Temp);
    EXPECT_EQ(p[15], 42);  // still the frame's memory
    // Free left the block counted. The number is absolute, so the test needs a frame arena that
    // holds nothing when it starts.
    EXPECT_EQ(Memory::LiveAllocations(Allocator::Temp), 1);

    Memory::EndFrame();
    EXPECT_EQ(Memory::FrameEpoch(), epoch + 1);
    EXPECT_EQ(Memory::LiveAllocations(Allocator::Temp), 0);
    EXPECT_EQ(Memory::LiveBytes(Allocator::Temp), 0u);
}

TEST(MemoryTest, ReportLeaksNamesEachKindStillHoldingBlocks) {
    // ReportLeaks returns one total over both heap kinds, so the starting value has to add them up
    // too.
    const int before =
        Memory::LiveAllocations(Allocator::Persistent) + Memory::LiveAllocations(Allocator::TempJob);
    JobList<int> list(8, Allocator::Persistent, "LeakyList");  // header + items: two blocks
    JobArray<float> array(4, Allocator::TempJob, ClearOption::ClearMemory, "LeakyArray");
    JobArray<float> temp(4, Allocator::Temp);  // frame memory is never a leak

    LogCapture capture;
    // Two blocks from the list and one from the array make the 3; the Temp array adds nothing.
    EXPECT_EQ(Memory::ReportLeaks(), before + 3);
    EXPECT_TRUE(capture.Contains("Persistent memory still allocated at shutdown"));
    EXPECT_TRUE(capture.Contains("TempJob memory still allocated at shutdown"));
    // "TempJob memory" does not contain "Temp memory", so the line expected above cannot trip this
    // check.
    EXPECT_FALSE(capture.Contains("Temp memory"));
#ifdef PELLOW_DEBUG
    EXPECT_TRUE(capture.Contains("LeakyList x2"));
    EXPECT_TRUE(capture.Contains("LeakyArray x1"));
#endif

    list.Dispose();
    array.Dispose();
    capture.Clear();
    EXPECT_EQ(Memory::ReportLeaks(), before);
    // Blocks that were live before the test would still be reported, so silence can be demanded
    // only when there were none.
    if (before == 0) {
        EXPECT_TRUE(capture.Lines().empty());
    }
}

TEST(MemoryTest, ConcurrentAllocationsFromManyThreadsBalance) {
    const int before = Memory::LiveAllocations(Allocator::TempJob);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            std::vector<void*> held;
            for (int i = 0; i < 2000; ++i) {
                // Sizes run from 16 to 64 bytes in steps of 8, so neighbouring blocks differ.
                held.push_back(Memory::Allocate(16 + (i % 7) * 8, 16, Allocator::TempJob, "Worker"));
                Memory::Allocate(8, 8, Allocator::Temp);
                if (held.size() > 16) {
                    // The list has the same size here and in the erase below, so both pick the
                    // same index: with i = 20, t = 3 and 17 blocks held, that is 23 % 17 = 6. Each
                    // thread therefore ends the loop with 16 blocks to free.
                    Memory::Free(held[(i + t) % held.size()], Allocator::TempJob);
                    held.erase(held.begin() + static_cast<long>((i + t) % held.size()));
                }
            }
            for (void* p : held)
                Memory::Free(p, Allocator::TempJob);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Read only after every thread has joined. An update lost between two threads would leave a
    // difference here or in the Temp count below.
    EXPECT_EQ(Memory::LiveAllocations(Allocator::TempJob), before);
    EXPECT_EQ(Memory::LiveAllocations(Allocator::Temp), 8 * 2000);
}

#ifdef PELLOW_DEBUG
TEST(MemoryDeathTest, FreeingTwiceOrWithTheWrongKindAsserts) {
    // The threadsafe style runs the test binary again for the child process, so the death check
    // does not depend on forking a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            void* p = Memory::Allocate(8, 8, Allocator::Persistent);
            Memory::Free(p, Allocator::TempJob);
        },
        "another allocator");
    EXPECT_DEATH(
        {
            void* p = Memory::Allocate(8, 8, Allocator::Persistent);
            Memory::Free(p, Allocator::Persistent);
            Memory::Free(p, Allocator::Persistent);
        },
        // Under AddressSanitizer the sanitizer reports the second free before our own check can.
        "freed twice|heap-use-after-free");
}
#endif

}  // namespace
}  // namespace Engine
