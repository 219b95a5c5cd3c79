/*
 * Checks that references and pointers into job containers reach the live storage rather than a
 * copy, and that the buffer helpers choose the expected allocator and clear the memory. The
 * persistent containers are disposed by hand at the end of their tests.
 */
#include "core/helpers/GpuExtensions.h"

#include <gtest/gtest.h>

#include "core/helpers/MemoryHelper.h"
#include "engine/jobs/JobList.h"

using Corvane::Core::Helpers::GpuExtensions;
using Corvane::Core::Helpers::MemoryHelper;

namespace {
struct Mover {
    float Speed;
    int Steps;
};
}  // namespace

TEST(GpuExtensions, ReferencesWriteTheBufferInPlace) {
    auto movers = MemoryHelper::Persistent<Mover>(3);
    EXPECT_EQ(movers.GetAllocator(), Engine::Allocator::Persistent);
    EXPECT_EQ(movers[2].Steps, 0);  // cleared unless asked otherwise
    Mover& second = GpuExtensions::ReadAsRef(movers, 1);
    second.Speed = 2.f;
    GpuExtensions::PtrTo(movers, 2)->Steps = 5;
    EXPECT_EQ(movers[1].Speed, 2.f);
    EXPECT_EQ(movers[2].Steps, 5);
    // An index equal to the length is accepted and gives the end pointer, which may be compared
    // but not dereferenced.
    EXPECT_EQ(GpuExtensions::PtrTo(movers, 3), movers.end());
    movers.Dispose();
}

TEST(GpuExtensions, ListAccessFollowsGrowth) {
    Engine::JobList<int> list(1, Engine::Allocator::Persistent);
    list.Add(1);
    for (int i = 0; i < 64; ++i)
        list.Add(i);  // storage moves
    // Access starts only after the last Add, because growth from capacity 1 to 65 elements leaves
    // earlier references pointing at old storage.
    GpuExtensions::ReadAsRef(list, 0) = 10;
    *GpuExtensions::PtrTo(list, 64) = 20;
    EXPECT_EQ(list[0], 10);
    EXPECT_EQ(list[64], 20);
    list.Dispose();
}

TEST(MemoryHelper, TemporalBuffersComeFromTheFrameArena) {
    auto flags = MemoryHelper::Temporal<bool>(4);
    EXPECT_EQ(flags.GetAllocator(), Engine::Allocator::Temp);
    EXPECT_EQ(flags.Length(), 4);
    EXPECT_FALSE(flags[3]);
}
