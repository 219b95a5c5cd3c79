/*
 * Destroys the level's discarded objects in small batches, so that a long list is spread over
 * several passes instead of loading one frame.
 */
#include "game/systems/frame/GarbageClearSystem.h"

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Tessel::Pellow::Systems {

void GarbageClearSystem::Init(GlobalState&) {}

void GarbageClearSystem::Refresh(GlobalState& state) {
    auto& garbage = state.LevelViewState.Garbage;
    if (garbage.empty()) return;
    if (Engine::Time::GameTime() < state.GarbageClearStartTime) return;
    const float now = Engine::Time::RealTimeSinceStartup();
    // Passes are spaced in real time, while the start gate above follows game time.
    if (!(now - _lastUsage > PassInterval)) return;
    _lastUsage = now;

    for (int i = 0; i < ObjectsPerPass && !garbage.empty(); ++i) {
        // An object destroyed elsewhere in the meantime only leaves the list.
        if (Engine::GameObject* object = garbage.front().Get()) object->GetScene().Destroy(object);
        // Filling the front slot from the back avoids shifting the list but changes its order: A,
        // B, C, D becomes D, B, C.
        garbage.front() = garbage.back();
        garbage.pop_back();
    }
}

void GarbageClearSystem::Dispose(GlobalState&) {}

}  // namespace Tessel::Pellow::Systems
