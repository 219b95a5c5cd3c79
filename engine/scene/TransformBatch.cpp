/*
 * Keeps a list of transform references that parallel jobs can move, and does the main-thread
 * bookkeeping around those jobs. Scheduling calls Prepare, which resolves the references into one
 * of two snapshot lists and picks a batch size; Track then ties that list to the job reading it.
 * TrackInFlight also puts the handle in one process-wide list, which CompleteTransformJobs drains
 * when the scene needs transforms to hold still. The list and its snapshots live in a heap Storage
 * that copies of a batch share until Dispose.
 */
#include "engine/scene/TransformBatch.h"

#include <algorithm>

#include "engine/scene/Scene.h"

namespace Engine {

namespace {
std::vector<JobHandle>& InFlight() {
    // Room for far more jobs than a frame starts, so workers that lag behind on a busy machine (and
    // leave more handles in flight than ever before) do not make play allocate.
    static std::vector<JobHandle> handles = [] {
        std::vector<JobHandle> v;
        v.reserve(256);
        return v;
    }();
    return handles;
}
}  // namespace

TransformBatch::TransformBatch(int capacity, int desiredJobCount) : _storage(new Storage) {
    _storage->Items.reserve(static_cast<size_t>(std::max(capacity, 0)));
    // The job snapshots get the same room now, so a batch's first job in play allocates nothing.
    for (std::vector<Transform*>& snapshot : _storage->Snapshots)
        snapshot.reserve(_storage->Items.capacity());
    _storage->DesiredJobCount = desiredJobCount;
}

void TransformBatch::Add(Transform* transform) {
    assert(_storage && "TransformBatch.Add on a batch that was not created");
    if (!_storage) return;
    _storage->Items.emplace_back(transform);
}

void TransformBatch::RemoveAtSwapBack(int index) {
    assert(_storage && index >= 0 && index < Length() && "TransformBatch.RemoveAtSwapBack out of range");
    if (!_storage || index < 0 || index >= Length()) return;
    auto& items = _storage->Items;
    items[static_cast<size_t>(index)] = items.back();
    items.pop_back();
}

void TransformBatch::Clear() {
    if (_storage) _storage->Items.clear();
}

Transform* TransformBatch::operator[](int index) const {
    assert(_storage && index >= 0 && index < Length() && "TransformBatch index out of range");
    if (!_storage || index < 0 || index >= Length()) return nullptr;
    return _storage->Items[static_cast<size_t>(index)].Get();
}

void TransformBatch::Set(int index, Transform* transform) {
    assert(_storage && index >= 0 && index < Length() && "TransformBatch index out of range");
    if (!_storage || index < 0 || index >= Length()) return;
    _storage->Items[static_cast<size_t>(index)] = Ref<Transform>(transform);
}

// Waits for both snapshot jobs before freeing, because they read lists inside Storage. Only this
// copy's pointer is cleared, so other copies must no longer be used.
void TransformBatch::Dispose() {
    if (_storage)
        for (const JobHandle& h : _storage->SnapshotJobs)
            h.Complete();  // a job still reading a snapshot list
    delete _storage;
    _storage = nullptr;
}

int TransformBatch::Prepare(const std::vector<Transform*>*& snapshot) const {
    Storage& storage = *_storage;
    const int slot = storage.NextSnapshot;
    storage.NextSnapshot = 1 - slot;
    storage.SnapshotJobs[slot].Complete();
    storage.SnapshotJobs[slot] = {};
    std::vector<Transform*>& resolved = storage.Snapshots[slot];
    resolved.clear();
    resolved.reserve(std::max(storage.Items.capacity(), storage.Items.size()));
    for (const Ref<Transform>& item : storage.Items) {
        Transform* t = item.Get();
        // Destroyed transforms go in as nullptr rather than being dropped, so a job's index still
        // matches the batch's.
        resolved.push_back(t);
        if (t && t->Parent()) t->Parent()->LocalToWorldMatrix();
    }
    snapshot = &resolved;
    const int length = static_cast<int>(resolved.size());
    int jobs = storage.DesiredJobCount;
    if (jobs <= 0)
        jobs = std::clamp((length + MinPerJob - 1) / MinPerJob, 1, std::max(1, JobScheduler::WorkerCount()));
    // Rounds up so that no transform is left over. With 200 transforms, no desired count and at
    // least four workers, (200 + 63) / 64 gives 4 jobs of 50.
    return std::max(1, (length + jobs - 1) / jobs);
}

void TransformBatch::Track(const std::vector<Transform*>* snapshot, JobHandle handle) const {
    for (int slot = 0; slot < 2; ++slot)
        if (&_storage->Snapshots[slot] == snapshot) _storage->SnapshotJobs[slot] = handle;
}

void TransformBatch::TrackInFlight(JobHandle handle) {
    // The static initialiser registers the fence once, with the first job that really goes to the
    // scheduler.
    static const bool fenceSet = [] {
        Scene::SetTransformJobFence(&Jobs::CompleteTransformJobs);
        return true;
    }();
    (void)fenceSet;
    auto& handles = InFlight();
    // Dropping finished handles first keeps the list to jobs still running, so it stays within its
    // reserve.
    handles.erase(std::remove_if(handles.begin(), handles.end(), [](JobHandle h) { return h.IsCompleted(); }),
                  handles.end());
    handles.push_back(handle);
}

void Jobs::CompleteTransformJobs() {
    auto& handles = InFlight();
    for (JobHandle h : handles)
        h.Complete();
    handles.clear();
}

}  // namespace Engine
