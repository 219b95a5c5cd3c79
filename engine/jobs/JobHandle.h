// A handle to scheduled work: wait for it, ask whether it is done, or pass it as a dependency.
//
// A handle is a small value (a slot index and a generation); a default handle stands for work
// that is already complete. Once the work completes its slot is reused under a new generation, so
// an old handle keeps reading as complete however long it is kept.
//
// Usage:
//   Engine::JobHandle h = Engine::Jobs::ScheduleParallelFor(job, count, 64);
//   ...                       // other main-thread work while workers run
//   h.Complete();             // before touching the job's buffers
//
// Complete() is for the main thread: it runs queued work itself while it waits, so it also
// finishes the job when the scheduler has no worker threads.
#pragma once

#include <cstdint>
#include <span>

namespace Engine {

struct JobHandle {
    uint32_t Index = 0;
    uint32_t Generation = 0;

    // Waits until the work and everything it depends on has run; its writes are then visible.
    void Complete() const;
    bool IsCompleted() const;

    // A handle that completes when all the given handles have.
    static JobHandle CombineDependencies(JobHandle a, JobHandle b);
    static JobHandle CombineDependencies(JobHandle a, JobHandle b, JobHandle c);
    static JobHandle CombineDependencies(std::span<const JobHandle> handles);

    friend bool operator==(const JobHandle&, const JobHandle&) = default;
};

}  // namespace Engine
