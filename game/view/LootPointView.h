// A loot point's view: the batch of gem objects that stand for its content. It is also an indexed
// entry, numbered by the list that holds it. SpawnGemsLoot builds the gem heaps of a level; no
// level places a loot point view itself.
#pragma once

#include <glm/vec3.hpp>

#include "core/db/IIndexedEntry.h"
#include "engine/jobs/JobHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TransformBatch.h"
#include "game/db/GemsGenerationParams.h"

namespace Tessel::Pellow::View {

class LootPointView : public Engine::Component, public Corvane::Core::IIndexedEntry {
public:
    // The quarter turn about x that stands a gem up in its heap.
    static constexpr glm::quat GemRotation{0.70710677f, 0.70710677f, 0.0f, 0.0f};

    // Takes `capacity` gems from the gem pool (reset to their template and switched on) and schedules
    // the job that places them around `worldOffset`, after `deps`. The batch is the caller's to
    // dispose; the job's copy of the height curve is released by a job that runs after it, so the
    // returned handle covers both.
    static Engine::JobHandle SpawnGemsLoot(const GemsGenerationParams& generationParams, int capacity,
                                           glm::vec3 worldOffset, Engine::TransformBatch& array,
                                           Engine::JobHandle deps);

    int Id() const { return _id; }
    void InitIndex(int id) override { _id = id; }

    // Fills Storage with `capacity` gems from the gem pool, reset and switched on.
    void Init(int capacity);
    void Dispose();
    Engine::TransformBatch& Storage() { return _storage; }
    const Engine::TransformBatch& Storage() const { return _storage; }

protected:
    void OnDestroy() override;

private:
    int _id = 0;
    Engine::TransformBatch _storage;
};

}  // namespace Tessel::Pellow::View
