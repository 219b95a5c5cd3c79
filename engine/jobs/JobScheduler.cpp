#include "engine/jobs/JobScheduler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/jobs/Memory.h"

namespace Engine {

namespace {

constexpr int MaxDependencies = 3;
constexpr int None = -1;

// One scheduled job. Everything but Generation and Remaining is read and written under the
// scheduler's lock; the job object in Storage belongs to whoever runs a batch of it.
struct Record {
    std::atomic<uint32_t> Generation{1};  // bumped when the job completes; a handle compares it
    std::atomic<int> Remaining{0};        // batches not yet finished

    void (*Run)(void*, int, int) = nullptr;
    void (*Destroy)(void*) = nullptr;
    int Count = 0;
    int BatchSize = 1;
    int BatchCount = 0;  // 0: a record that only joins dependencies
    int NextBatch = 0;
    int PendingDependencies = 0;
    int FirstDependent = None;  // node id (record * MaxDependencies + slot) of the first waiter
    int NextReady = None;       // ready queue link, also the completion worklist link
    int NextFree = None;

    // This record waits on up to MaxDependencies others; each wait is a node in the other's list.
    struct WaitNode {
        int Waiter = None;
        int Next = None;
    } Waits[MaxDependencies];

    alignas(JobScheduler::JobAlignment) unsigned char Storage[JobScheduler::MaxJobSize];
};

struct Scheduler {
    Record Records[JobScheduler::MaxJobs + 1];  // index 0 stands for "already complete"
    std::mutex Mutex;
    std::condition_variable WorkAvailable;  // workers sleep here
    std::condition_variable Progress;       // threads completing a handle sleep here
    int FreeHead = None;
    int ReadyHead = None;
    int ReadyTail = None;
    int InFlight = 0;
    // Threads asleep on each condition: a wake-up is a system call, so none is made for nobody.
    int IdleWorkers = 0;
    int ProgressWaiters = 0;
    bool Stopping = false;
    std::vector<std::thread> Workers;

    Scheduler() {
        for (int i = JobScheduler::MaxJobs; i >= 1; --i) {
            Records[i].NextFree = FreeHead;
            FreeHead = i;
        }
    }
};

// Never destroyed: a handle completed from a static destructor at exit still finds it.
Scheduler& Get() {
    static Scheduler* scheduler = new Scheduler();
    return *scheduler;
}

bool Completed(const Scheduler& s, JobHandle handle) {
    return handle.Index == 0 || handle.Index > static_cast<uint32_t>(JobScheduler::MaxJobs) ||
           s.Records[handle.Index].Generation.load(std::memory_order_acquire) != handle.Generation;
}

void PushReady(Scheduler& s, int index) {
    s.Records[index].NextReady = None;
    if (s.ReadyTail == None)
        s.ReadyHead = index;
    else
        s.Records[s.ReadyTail].NextReady = index;
    s.ReadyTail = index;
}

// Wakes as many sleeping workers as there are batches for them (at most the idle ones). Lock held.
void WakeWorkers(Scheduler& s, int batches) {
    const int wake = std::min(batches, s.IdleWorkers);
    if (wake <= 0) return;
    if (wake >= s.IdleWorkers)
        s.WorkAvailable.notify_all();
    else
        for (int i = 0; i < wake; ++i)
            s.WorkAvailable.notify_one();
}

// Wakes the threads waiting in Complete, if any. Lock held.
void SignalProgress(Scheduler& s) {
    if (s.ProgressWaiters > 0) s.Progress.notify_all();
}

struct Claim {
    int Record = None;
    int Batch = 0;
};

// Takes the next batch of the oldest ready job. Lock held.
Claim ClaimBatch(Scheduler& s) {
    if (s.ReadyHead == None) return {};
    const int index = s.ReadyHead;
    Record& r = s.Records[index];
    const int batch = r.NextBatch++;
    if (r.NextBatch == r.BatchCount) {
        s.ReadyHead = r.NextReady;
        if (s.ReadyHead == None) s.ReadyTail = None;
    }
    return {index, batch};
}

// Retires a finished record and releases the records that waited on it, joining records included
// (iteratively, so a long chain of joins cannot overflow the stack). Lock held.
void Retire(Scheduler& s, int index) {
    int worklist = index;
    s.Records[index].NextReady = None;
    int readied = 0;
    while (worklist != None) {
        Record& r = s.Records[worklist];
        const int current = worklist;
        worklist = r.NextReady;
        for (int node = r.FirstDependent; node != None;) {
            const Record::WaitNode& wait = s.Records[node / MaxDependencies].Waits[node % MaxDependencies];
            const int next = wait.Next;
            Record& waiter = s.Records[wait.Waiter];
            if (--waiter.PendingDependencies == 0) {
                if (waiter.BatchCount == 0) {
                    waiter.NextReady = worklist;
                    worklist = wait.Waiter;
                } else {
                    PushReady(s, wait.Waiter);
                    readied += waiter.BatchCount;
                }
            }
            node = next;
        }
        r.FirstDependent = None;
        r.Generation.fetch_add(1, std::memory_order_release);
        r.NextFree = s.FreeHead;
        s.FreeHead = current;
        --s.InFlight;
    }
    if (readied > 0) WakeWorkers(s, readied);
    SignalProgress(s);
}

// Runs one claimed batch with the lock released; the thread that finishes the last batch retires
// the job. The acq_rel count makes every batch's writes visible to that thread, and the lock passes
// them on to whoever sees the job complete.
void RunBatch(Scheduler& s, std::unique_lock<std::mutex>& lock, Claim claim) {
    Record& r = s.Records[claim.Record];
    lock.unlock();
    const int start = claim.Batch * r.BatchSize;
    r.Run(r.Storage, start, std::min(r.BatchSize, r.Count - start));
    const bool last = r.Remaining.fetch_sub(1, std::memory_order_acq_rel) == 1;
    if (last) r.Destroy(r.Storage);
    lock.lock();
    if (last) Retire(s, claim.Record);
}

void WorkerLoop() {
    Scheduler& s = Get();
    std::unique_lock lock(s.Mutex);
    for (;;) {
        while (!s.Stopping && s.ReadyHead == None) {
            ++s.IdleWorkers;
            s.WorkAvailable.wait(lock);
            --s.IdleWorkers;
        }
        if (s.ReadyHead == None) return;  // stopping with nothing left
        RunBatch(s, lock, ClaimBatch(s));
    }
}

// Runs one batch if any is ready, otherwise sleeps until something completes or becomes ready.
void HelpOrWait(Scheduler& s, std::unique_lock<std::mutex>& lock) {
    const Claim claim = ClaimBatch(s);
    if (claim.Record != None) {
        RunBatch(s, lock, claim);
    } else {
        ++s.ProgressWaiters;
        s.Progress.wait(lock);
        --s.ProgressWaiters;
    }
}

int AcquireRecord(Scheduler& s, std::unique_lock<std::mutex>& lock) {
    // Every slot busy: help until one frees. Slots hold only jobs that can run once their
    // dependencies (older slots) have, so this always makes progress, even without workers.
    while (s.FreeHead == None)
        HelpOrWait(s, lock);
    const int index = s.FreeHead;
    Record& r = s.Records[index];
    s.FreeHead = r.NextFree;
    ++s.InFlight;
    r.NextFree = None;
    r.NextReady = None;
    r.FirstDependent = None;
    r.PendingDependencies = 0;
    r.NextBatch = 0;
    return index;
}

// Makes the record wait on every incomplete handle, then queues it, or retires it at once when
// it has no work and nothing to wait for. Returns the record's handle or, if it was retired, the
// already-complete handle. Lock held.
JobHandle Submit(Scheduler& s, int index, std::span<const JobHandle> dependencies) {
    Record& r = s.Records[index];
    int slot = 0;
    for (JobHandle dependency : dependencies) {
        if (Completed(s, dependency)) continue;
        Record& other = s.Records[dependency.Index];
        r.Waits[slot].Waiter = index;
        r.Waits[slot].Next = other.FirstDependent;
        other.FirstDependent = index * MaxDependencies + slot;
        ++slot;
        ++r.PendingDependencies;
    }
    const JobHandle handle{static_cast<uint32_t>(index), r.Generation.load(std::memory_order_relaxed)};
    if (r.PendingDependencies > 0) return handle;
    if (r.BatchCount == 0) {
        Retire(s, index);
        return {};
    }
    PushReady(s, index);
    WakeWorkers(s, r.BatchCount);
    SignalProgress(s);  // a thread waiting in Complete may help
    return handle;
}

JobHandle Join(std::span<const JobHandle> handles) {
    Scheduler& s = Get();
    std::unique_lock lock(s.Mutex);
    JobHandle pending[MaxDependencies];
    int count = 0;
    for (JobHandle h : handles)
        if (!Completed(s, h)) pending[count++] = h;
    if (count == 0) return {};
    if (count == 1) return pending[0];
    const int index = AcquireRecord(s, lock);
    Record& r = s.Records[index];
    r.Run = nullptr;
    r.Destroy = nullptr;
    r.Count = 0;
    r.BatchCount = 0;
    r.Remaining.store(0, std::memory_order_relaxed);
    return Submit(s, index, std::span<const JobHandle>(pending, count));
}

int ResolveWorkerCount(int requested) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)requested;
    return 0;
#else
    if (requested >= 0) return requested;
    // The frame's jobs are small: a few workers keep up with them, and more only add wake-ups and
    // threads competing with the main thread (and, on a phone, the battery). Half the hardware
    // threads less the main thread, at most DefaultMaxWorkers: 3 on an eight-core phone, 1 on four.
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(hardware / 2 - 1, 0, JobScheduler::DefaultMaxWorkers);
#endif
}

}  // namespace

void JobScheduler::Init(int workerCount) {
    Shutdown();
    Scheduler& s = Get();
    const int count = ResolveWorkerCount(workerCount);
    s.Workers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        s.Workers.emplace_back(WorkerLoop);
}

void JobScheduler::Shutdown() {
    CompleteAll();
    Scheduler& s = Get();
    {
        std::lock_guard lock(s.Mutex);
        s.Stopping = true;
    }
    s.WorkAvailable.notify_all();
    for (std::thread& worker : s.Workers)
        worker.join();
    s.Workers.clear();
    std::lock_guard lock(s.Mutex);
    s.Stopping = false;
}

int JobScheduler::WorkerCount() {
    return static_cast<int>(Get().Workers.size());
}

void JobScheduler::CompleteAll() {
    Scheduler& s = Get();
    std::unique_lock lock(s.Mutex);
    while (s.InFlight > 0)
        HelpOrWait(s, lock);
}

JobHandle JobScheduler::Enqueue(const JobDesc& desc, JobHandle dependsOn) {
    PELLOW_JOBS_ASSERT(desc.Count >= 0, "negative job index count");
    if (desc.Count <= 0) return dependsOn;  // nothing to run: done when its dependency is
    const int batchSize = std::max(1, desc.BatchSize);
    Scheduler& s = Get();
    std::unique_lock lock(s.Mutex);
    const int index = AcquireRecord(s, lock);
    Record& r = s.Records[index];
    desc.Copy(r.Storage, desc.Job);
    r.Run = desc.Run;
    r.Destroy = desc.Destroy;
    r.Count = desc.Count;
    r.BatchSize = batchSize;
    r.BatchCount = (desc.Count + batchSize - 1) / batchSize;
    r.Remaining.store(r.BatchCount, std::memory_order_relaxed);
    return Submit(s, index, std::span<const JobHandle>(&dependsOn, 1));
}

void JobHandle::Complete() const {
    Scheduler& s = Get();
    if (Completed(s, *this)) return;
    std::unique_lock lock(s.Mutex);
    while (!Completed(s, *this))
        HelpOrWait(s, lock);
}

bool JobHandle::IsCompleted() const {
    return Completed(Get(), *this);
}

JobHandle JobHandle::CombineDependencies(JobHandle a, JobHandle b) {
    const JobHandle handles[] = {a, b};
    return Join(handles);
}

JobHandle JobHandle::CombineDependencies(JobHandle a, JobHandle b, JobHandle c) {
    const JobHandle handles[] = {a, b, c};
    return Join(handles);
}

JobHandle JobHandle::CombineDependencies(std::span<const JobHandle> handles) {
    // Fold in threes: each join waits on the previous join and two more handles.
    JobHandle combined{};
    size_t i = 0;
    while (i < handles.size()) {
        const JobHandle a = handles[i];
        const JobHandle b = i + 1 < handles.size() ? handles[i + 1] : JobHandle{};
        const JobHandle group[] = {combined, a, b};
        combined = Join(group);
        i += 2;
    }
    return combined;
}

}  // namespace Engine
