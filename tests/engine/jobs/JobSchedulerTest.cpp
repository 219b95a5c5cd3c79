/*
 * Checks a job scheduler that runs small structs on worker threads and orders them through
 * handles. Scheduling returns a handle, other jobs can take it as a dependency, and Complete waits
 * for the work or helps to run it. The jobs write into shared arrays and lists, whose contents
 * then show whether work was lost, repeated or run too early. The same tests run with several
 * worker counts, and a second fixture uses no workers, so that queued work stays put until it is
 * completed.
 */
#include "engine/jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"

namespace Engine {
namespace {

// Enough arithmetic per index that batches really overlap on several workers.
struct WaveJob {
    // The job holds a handle and not the elements, so a copy of the job still writes to the
    // caller's array.
    JobArray<float> Out;
    float Phase;
    void Execute(int i) const {
        // The result depends on the index and Phase alone, never on another element, so the split
        // into batches cannot change it.
        float x = static_cast<float>(i) * 0.01f + Phase;
        for (int k = 0; k < 8; ++k)
            x = std::sin(x) * 1.5f + std::cos(x * 0.5f);
        Out[i] = x;
    }
};

// Counts how often each index was handed out; a lost or repeated batch shows as a count other than 1.
struct CoverJob {
    JobArray<int> Hits;
    void Execute(int start, int count) const {
        // Plain increments are enough, because each index should belong to a single batch.
        for (int i = start; i < start + count; ++i)
            ++Hits[i];
    }
};

struct FillJob {
    JobArray<int> Values;
    int Value;
    void Execute(int i) const { Values[i] = Value + i; }
};

// Reads everything a fill job wrote and leaves the total in a one-element array, where the caller
// can find it after completion.
struct SumJob {
    JobArray<int> Values;
    JobArray<long long> Sum;
    void Execute() const {
        long long total = 0;
        for (int v : Values)
            total += v;
        Sum[0] = total;
    }
};

struct AppendJob {
    JobList<int> Order;
    int Value;
    // Appending changes the shared length and may move the storage, with no lock here. Jobs of
    // this type must be chained by dependencies so that no two overlap.
    void Execute() const { Order.Add(Value); }
};

struct SlotJob {
    JobArray<int> Slots;
    int Index;
    // The value is derived from the index, so a slot that was skipped or written by the wrong job
    // can be told apart; even slot 0 expects 1, not the zero it starts with.
    void Execute() const { Slots[Index] = Index * 3 + 1; }
};

class JobSchedulerTest : public ::testing::TestWithParam<int> {
protected:
    // The parameter is the worker count; a negative one asks for the default that suits the
    // machine.
    void SetUp() override { JobScheduler::Init(GetParam()); }
    void TearDown() override { JobScheduler::Shutdown(); }
};

TEST_P(JobSchedulerTest, ParallelForMatchesTheSameJobWithoutWorkers) {
    const int count = 10007;
    JobArray<float> parallel(count, Allocator::Persistent);
    Jobs::ScheduleParallelFor(WaveJob{parallel, 0.25f}, count, 64).Complete();

    // Starts the scheduler again without workers. The parallel run is already complete, so nothing
    // is pending at the switch.
    JobScheduler::Init(0);
    JobArray<float> serial(count, Allocator::Persistent);
    Jobs::ScheduleParallelFor(WaveJob{serial, 0.25f}, count, 64).Complete();

    // The bytes must match exactly, with no tolerance: each element goes through the same
    // arithmetic whichever thread runs it.
    EXPECT_EQ(std::memcmp(parallel.GetUnsafePtr(), serial.GetUnsafePtr(), sizeof(float) * count), 0);
    parallel.Dispose();
    serial.Dispose();
}

TEST_P(JobSchedulerTest, BatchesCoverEveryIndexExactlyOnce) {
    struct Case {
        int Count;
        int BatchSize;
    };
    // 1000 in batches of 320 leaves a last batch of 40, and 65 in batches of 64 leaves one of 1. A
    // count of 64 fits exactly, and a batch size of 0 must still cover all 50 indices.
    for (const Case c :
         {Case{1000, 320}, Case{1, 64}, Case{64, 64}, Case{65, 64}, Case{500, 1}, Case{50, 0}}) {
        JobArray<int> hits(c.Count, Allocator::TempJob);
        Jobs::ScheduleBatch(CoverJob{hits}, c.Count, c.BatchSize).Complete();
        // Counting the bad indices gives one failure message per case instead of one per element.
        int wrong = 0;
        for (int h : hits)
            wrong += h != 1;
        EXPECT_EQ(wrong, 0) << c.Count << " in batches of " << c.BatchSize;
        hits.Dispose();
    }
}

TEST_P(JobSchedulerTest, DependentJobSeesAllWritesOfItsDependency) {
    const int count = 4096;
    JobArray<int> values(count, Allocator::Persistent);
    JobArray<long long> sum(1, Allocator::Persistent);
    // The fill value changes each round, so a sum that ran too early would pick up numbers from
    // the round before.
    for (int round = 0; round < 50; ++round) {
        const JobHandle fill = Jobs::ScheduleParallelFor(FillJob{values, round}, count, 100);
        Jobs::Schedule(SumJob{values, sum}, fill).Complete();
        EXPECT_TRUE(fill.IsCompleted());
        // The elements are round + i, so the total is round * 4096 plus 4096 * 4095 / 2. For round
        // 1 that is 4096 + 8386560 = 8390656.
        ASSERT_EQ(sum[0],
                  static_cast<long long>(round) * count + static_cast<long long>(count) * (count - 1) / 2)
            << "round " << round;
    }
    values.Dispose();
    sum.Dispose();
}

TEST_P(JobSchedulerTest, CombinedDependenciesWaitForEveryProducer) {
    JobArray<int> a(1000, Allocator::Persistent);
    JobArray<int> b(1000, Allocator::Persistent);
    JobArray<int> c(1000, Allocator::Persistent);
    JobArray<long long> sums(3, Allocator::Persistent);
    const JobHandle fa = Jobs::ScheduleParallelFor(FillJob{a, 1}, 1000, 50);
    const JobHandle fb = Jobs::ScheduleParallelFor(FillJob{b, 2}, 1000, 50);
    const JobHandle fc = Jobs::ScheduleParallelFor(FillJob{c, 3}, 1000, 50);
    const JobHandle both = JobHandle::CombineDependencies(fa, fb);
    // Combined handles can be combined again, and an empty handle among them adds nothing to wait
    // for.
    const JobHandle all = JobHandle::CombineDependencies(both, fc, JobHandle{});
    JobArray<long long> s0(1, Allocator::Persistent), s1(1, Allocator::Persistent),
        s2(1, Allocator::Persistent);
    // Each sum reads one array but waits for all three fills through the combined handle.
    const JobHandle handles[] = {Jobs::Schedule(SumJob{a, s0}, all), Jobs::Schedule(SumJob{b, s1}, all),
                                 Jobs::Schedule(SumJob{c, s2}, all)};
    JobHandle::CombineDependencies(handles).Complete();
    // The sum of 0 to 999 is 499500, and a fill value of 1, 2 or 3 adds that much for each of the
    // 1000 elements.
    const long long base = 999LL * 1000 / 2;
    EXPECT_EQ(s0[0], base + 1000);
    EXPECT_EQ(s1[0], base + 2000);
    EXPECT_EQ(s2[0], base + 3000);
    for (JobHandle h : {fa, fb, fc, both, all})
        EXPECT_TRUE(h.IsCompleted());
    for (auto* array : {&a, &b, &c})
        array->Dispose();
    for (auto* array : {&sums, &s0, &s1, &s2})
        array->Dispose();
}

TEST_P(JobSchedulerTest, LongDependencyChainRunsInOrder) {
    const int length = 3000;  // longer than the slot pool, so slots are reused along the chain
    JobList<int> order(16, Allocator::Persistent);
    JobHandle previous{};
    for (int i = 0; i < length; ++i)
        previous = Jobs::Schedule(AppendJob{order, i}, previous);
    previous.Complete();
    ASSERT_EQ(order.Length(), length);
    int outOfOrder = 0;
    for (int i = 0; i < length; ++i)
        outOfOrder += order[i] != i;
    EXPECT_EQ(outOfOrder, 0);
    order.Dispose();
}

TEST_P(JobSchedulerTest, ManySmallJobsAllRun) {
    const int count = 20000;
    JobArray<int> slots(count, Allocator::Persistent);
    std::vector<JobHandle> handles;
    handles.reserve(count);
    for (int i = 0; i < count; ++i)
        handles.push_back(Jobs::Schedule(SlotJob{slots, i}));
    // The jobs do not depend on each other and may run in any order; each writes a slot of its
    // own.
    JobHandle::CombineDependencies(handles).Complete();
    int wrong = 0;
    for (int i = 0; i < count; ++i)
        wrong += slots[i] != i * 3 + 1;
    EXPECT_EQ(wrong, 0);
    // Every slot was recycled many times over: the old handles must still read as complete.
    for (JobHandle h : handles)
        ASSERT_TRUE(h.IsCompleted());
    slots.Dispose();
}

// Test names may not contain a minus sign, so the negative parameter gets a word and the others
// get their number.
INSTANTIATE_TEST_SUITE_P(Workers, JobSchedulerTest, ::testing::Values(0, 1, 4, -1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 0 ? std::string("AllThreads")
                                                   : std::to_string(info.param) + "Workers";
                         });

class JobSchedulerNoWorkersTest : public ::testing::Test {
protected:
    void SetUp() override { JobScheduler::Init(0); }
    void TearDown() override { JobScheduler::Shutdown(); }
};

TEST_F(JobSchedulerNoWorkersTest, CompleteRunsQueuedWorkOnTheMainThread) {
    EXPECT_EQ(JobScheduler::WorkerCount(), 0);
    // A default handle stands for no work: it reads as complete, and completing it returns at
    // once.
    EXPECT_TRUE(JobHandle{}.IsCompleted());
    JobHandle{}.Complete();

    JobArray<int> values(10, Allocator::Persistent);
    const JobHandle fill = Jobs::ScheduleParallelFor(FillJob{values, 5}, 10, 3);
    EXPECT_FALSE(fill.IsCompleted());  // nobody runs it until it is completed
    // The array starts zeroed, so the 0 shows that the job has not run; afterwards element 9 holds
    // 5 + 9 = 14.
    EXPECT_EQ(values[9], 0);
    fill.Complete();
    EXPECT_TRUE(fill.IsCompleted());
    EXPECT_EQ(values[9], 14);

    // Shutdown completes whatever is still queued.
    const JobHandle pending = Jobs::ScheduleParallelFor(FillJob{values, 100}, 10, 4);
    // TearDown calls Shutdown again after this, so a repeated shutdown has to be accepted.
    JobScheduler::Shutdown();
    EXPECT_TRUE(pending.IsCompleted());
    EXPECT_EQ(values[0], 100);
    values.Dispose();
}

TEST_F(JobSchedulerNoWorkersTest, ZeroCountPassesItsDependencyThrough) {
    JobArray<int> values(4, Allocator::Persistent);
    const JobHandle fill = Jobs::ScheduleParallelFor(FillJob{values, 1}, 4, 1);
    // With no indices to run, the returned handle stands for the dependency: it is incomplete
    // while fill is, and completing it completes fill.
    const JobHandle none = Jobs::ScheduleParallelFor(FillJob{values, 9}, 0, 1, fill);
    EXPECT_FALSE(none.IsCompleted());
    none.Complete();
    EXPECT_TRUE(fill.IsCompleted());
    // 1 + 3 = 4 comes from the first job; the empty one would have left 12.
    EXPECT_EQ(values[3], 4);
    values.Dispose();
}

TEST_F(JobSchedulerNoWorkersTest, WorkerCountFollowsTheRequest) {
    JobScheduler::Init(3);
    EXPECT_EQ(JobScheduler::WorkerCount(), 3);
    // The default is sized to the machine but never more than a few: never one per hardware thread.
    JobScheduler::Init(-1);
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    // With 8 hardware threads this is 8 / 2 - 1 = 3, and with 2 it is 0. hardware_concurrency may
    // return 0 when the count is unknown, which gives -1 and is raised to 0.
    EXPECT_EQ(JobScheduler::WorkerCount(), std::clamp(hardware / 2 - 1, 0, JobScheduler::DefaultMaxWorkers));
    EXPECT_LE(JobScheduler::WorkerCount(), 3);
    JobScheduler::Shutdown();
    EXPECT_EQ(JobScheduler::WorkerCount(), 0);
}

}  // namespace
}  // namespace Engine
