// TransformBatch: a list of scene transforms that a parallel job can move, and
// Jobs::ScheduleParallelForTransforms, which runs job.Execute(int index, TransformAccess& t) once per
// transform of the batch on the worker threads (or inline with zero workers).
//
// Usage:
//   Engine::TransformBatch bag(70);                 // capacity; grows when full
//   bag.Add(&gem.GetTransform());
//   struct Lift { float Dy; void Execute(int, Engine::TransformAccess& t) {
//       t.SetPosition(t.Position() + glm::vec3(0, Dy, 0)); } };
//   Engine::JobHandle h = Engine::Jobs::ScheduleParallelForTransforms(Lift{0.5f}, bag);
//   h.Complete();
//   bag.Dispose();                                   // the owner, once
// Rules: no transform of a batch may be an ancestor of another in the same batch, and while a job
// runs the main thread must neither change the batch nor move, re-parent or destroy-and-flush its
// transforms or their parents (Scene::FlushDestroyed completes transform jobs first). Destroyed
// transforms stay in the list, read as nullptr and are skipped by jobs.
// Copies share storage (a job holds one); Dispose releases it, and disposing a batch that was never
// created, or twice, does nothing.
#pragma once

#include <cassert>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/jobs/JobScheduler.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Engine {

// What a transform job may do to the one transform it is given.
class TransformAccess {
public:
    explicit TransformAccess(Transform& transform) : _transform(&transform) {}

    glm::vec3 Position() const { return _transform->Position(); }
    glm::quat Rotation() const { return _transform->Rotation(); }
    void SetPosition(glm::vec3 position) { _transform->SetPosition(position); }
    void SetRotation(glm::quat rotation) { _transform->SetRotation(rotation); }
    void SetPositionAndRotation(glm::vec3 position, glm::quat rotation) {
        _transform->SetPositionAndRotation(position, rotation);
    }
    glm::vec3 LocalPosition() const { return _transform->LocalPosition(); }
    glm::quat LocalRotation() const { return _transform->LocalRotation(); }
    glm::vec3 LocalScale() const { return _transform->LocalScale(); }
    void SetLocalPosition(glm::vec3 position) { _transform->SetLocalPosition(position); }
    void SetLocalRotation(glm::quat rotation) { _transform->SetLocalRotation(rotation); }
    void SetLocalScale(glm::vec3 scale) { _transform->SetLocalScale(scale); }
    const glm::mat4& LocalToWorldMatrix() const { return _transform->LocalToWorldMatrix(); }

private:
    Transform* _transform;
};

class TransformBatch {
public:
    TransformBatch() = default;
    // desiredJobCount: how many batches a job over this list is split into; <= 0 picks one per worker
    // thread (at least one).
    explicit TransformBatch(int capacity, int desiredJobCount = -1);

    bool IsCreated() const { return _storage != nullptr; }
    int Length() const { return _storage ? static_cast<int>(_storage->Items.size()) : 0; }
    int Capacity() const { return _storage ? static_cast<int>(_storage->Items.capacity()) : 0; }
    int DesiredJobCount() const { return _storage ? _storage->DesiredJobCount : 0; }

    void Add(Transform* transform);
    // Moves the last transform into `index`; out-of-range indices assert in debug builds.
    void RemoveAtSwapBack(int index);
    void Clear();
    // The transform at `index`, or nullptr when it was destroyed.
    Transform* operator[](int index) const;
    void Set(int index, Transform* transform);
    void Dispose();

private:
    struct Storage {
        std::vector<Ref<Transform>> Items;
        int DesiredJobCount = -1;
        // The resolved lists jobs read, reused in turn; a list is reused only once the job that
        // read it last has finished, so scheduling allocates nothing once they have grown.
        std::vector<Transform*> Snapshots[2];
        JobHandle SnapshotJobs[2];
        int NextSnapshot = 0;
    };
    // A batch of fewer transforms than this runs as one piece: waking workers costs more.
    static constexpr int MinPerJob = 64;

    template <class Job>
    friend JobHandle ScheduleTransformJob(const Job& job, const TransformBatch& batch, JobHandle dependsOn);

    // Main thread, at scheduling: resolves the Refs into a snapshot of the job's own (two jobs over one
    // batch may be in flight) and brings every parent's cached matrix up to date, so that the job's
    // world-space reads and writes touch nothing shared. Returns the batch size.
    // The snapshot is one of the batch's own lists; Track hands back the job that reads it.
    int Prepare(const std::vector<Transform*>*& snapshot) const;
    void Track(const std::vector<Transform*>* snapshot, JobHandle handle) const;
    static void TrackInFlight(JobHandle handle);

    Storage* _storage = nullptr;
};

template <class Job>
JobHandle ScheduleTransformJob(const Job& job, const TransformBatch& batch, JobHandle dependsOn) {
    struct Wrapper {
        Job Inner;
        const std::vector<Transform*>* Transforms;
        void Execute(int start, int count) {
            for (int i = start, end = start + count; i < end; ++i) {
                if (Transform* t = (*Transforms)[static_cast<size_t>(i)]) {
                    TransformAccess access(*t);
                    Inner.Execute(i, access);
                }
            }
        }
    };
    if (!batch.IsCreated() || batch.Length() == 0) return dependsOn;
    const std::vector<Transform*>* transforms = nullptr;
    const int batchSize = batch.Prepare(transforms);
    const int length = static_cast<int>(transforms->size());
    // One batch with nothing to wait for (the HUD's coin flights: a few dozen transforms) costs
    // less run here and now than the wake-up of a worker and the hand-back.
    if (length <= batchSize && length <= TransformBatch::MinPerJob && dependsOn.IsCompleted()) {
        Wrapper{job, transforms}.Execute(0, length);
        return {};
    }
    const JobHandle handle = Jobs::ScheduleBatch(Wrapper{job, transforms}, length, batchSize, dependsOn);
    batch.Track(transforms, handle);
    TransformBatch::TrackInFlight(handle);
    return handle;
}

namespace Jobs {
template <class Job>
JobHandle ScheduleParallelForTransforms(const Job& job, const TransformBatch& batch,
                                        JobHandle dependsOn = {}) {
    return ScheduleTransformJob(job, batch, dependsOn);
}
// Completes every transform job still in flight (Scene::FlushDestroyed does this before freeing).
void CompleteTransformJobs();
}  // namespace Jobs

}  // namespace Engine
