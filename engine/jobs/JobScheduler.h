// The job scheduler: worker threads that run copied job objects, whole or split into index
// batches, in dependency order.
//
// What it does: Schedule runs `job.Execute()` once; ScheduleParallelFor runs `job.Execute(i)` for
// every i in [0, count); ScheduleBatch runs `job.Execute(start, count)` once per batch of
// `batchSize` indices. Batches of one job spread over the workers (and over the main thread while
// it waits in Complete). A job starts only after the job it depends on has finished and sees all
// of that job's writes. The job object is copied into a fixed slot with inline storage, so
// scheduling allocates nothing; a job is a plain value holding buffers and parameters.
//
// What it does not do: cancel jobs, order unrelated jobs, or lock anything for the job: a parallel
// job writes each index from one batch only, and no two unordered jobs write the same buffer.
//
// Usage:
//   Engine::JobScheduler::Init(-1);     // at start-up: a few workers sized to the machine (0 on the web)
//   struct Scale { Engine::JobArray<float> Values; float Factor;
//                  void Execute(int i) const { Values[i] *= Factor; } };
//   Engine::JobHandle h = Engine::Jobs::ScheduleParallelFor(Scale{values, 2.f}, values.Length(), 64);
//   h.Complete();
//   Engine::JobScheduler::Shutdown();   // completes everything still queued, joins the workers
//
// Without Init (or with 0 workers) everything still works: jobs wait in the queue and run on the
// main thread when something completes them. Scheduling is meant for the main thread. Errors:
// a job too large for a slot fails to compile; misuse (negative counts) asserts in debug builds.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "engine/jobs/JobHandle.h"

namespace Engine {

class JobScheduler {
public:
    // Bytes of inline storage per job slot; a bigger job object does not compile.
    static constexpr size_t MaxJobSize = 256;
    static constexpr size_t JobAlignment = 16;
    // Slots in flight at once; scheduling more waits (running queued work meanwhile) for one to free.
    static constexpr int MaxJobs = 1024;

    // Workers a default start-up (-1) runs with, at most.
    static constexpr int DefaultMaxWorkers = 3;
    // -1: half the hardware threads less one, at most DefaultMaxWorkers. 0: no workers.
    // Calling it again restarts the scheduler with the new count.
    static void Init(int workerCount);
    static void Shutdown();
    static int WorkerCount();
    // Completes every scheduled job.
    static void CompleteAll();

    // The type-erased form the Jobs:: templates build; callers use those.
    struct JobDesc {
        const void* Job = nullptr;
        void (*Copy)(void* destination, const void* source) = nullptr;
        void (*Destroy)(void* job) = nullptr;
        void (*Run)(void* job, int start, int count) = nullptr;
        int Count = 0;      // indices; a single job has one index
        int BatchSize = 1;  // indices per batch
    };
    static JobHandle Enqueue(const JobDesc& desc, JobHandle dependsOn);
};

namespace Jobs {
namespace Detail {

template <typename Job>
constexpr void CheckJobType() {
    static_assert(sizeof(Job) <= JobScheduler::MaxJobSize,
                  "job object too large for a scheduler slot: hold buffers, not data, in the job");
    static_assert(alignof(Job) <= JobScheduler::JobAlignment, "job object over-aligned for a scheduler slot");
    static_assert(std::is_copy_constructible_v<Job>, "jobs are copied into the scheduler");
}

template <typename Job>
JobScheduler::JobDesc Describe(const Job& job, int count, int batchSize,
                               void (*run)(void* job, int start, int count)) {
    CheckJobType<Job>();
    JobScheduler::JobDesc desc;
    desc.Job = &job;
    desc.Copy = [](void* destination, const void* source) {
        ::new (destination) Job(*static_cast<const Job*>(source));
    };
    desc.Destroy = [](void* stored) { static_cast<Job*>(stored)->~Job(); };
    desc.Run = run;
    desc.Count = count;
    desc.BatchSize = batchSize;
    return desc;
}

}  // namespace Detail

template <typename Job>
JobHandle Schedule(const Job& job, JobHandle dependsOn = {}) {
    return JobScheduler::Enqueue(
        Detail::Describe(job, 1, 1, [](void* stored, int, int) { static_cast<Job*>(stored)->Execute(); }),
        dependsOn);
}

template <typename Job>
JobHandle ScheduleParallelFor(const Job& job, int count, int batchSize, JobHandle dependsOn = {}) {
    return JobScheduler::Enqueue(Detail::Describe(job, count, batchSize,
                                                  [](void* stored, int start, int n) {
                                                      Job& j = *static_cast<Job*>(stored);
                                                      for (int i = start, e = start + n; i < e; ++i)
                                                          j.Execute(i);
                                                  }),
                                 dependsOn);
}

template <typename Job>
JobHandle ScheduleBatch(const Job& job, int count, int batchSize, JobHandle dependsOn = {}) {
    return JobScheduler::Enqueue(Detail::Describe(job, count, batchSize,
                                                  [](void* stored, int start, int n) {
                                                      static_cast<Job*>(stored)->Execute(start, n);
                                                  }),
                                 dependsOn);
}

}  // namespace Jobs
}  // namespace Engine
