/*
 * Runs one guarded pass over the list, reached from Awake or a direct call.
 */
#include "core/db/Initer.h"

#include "engine/scene/ComponentRegistry.h"

namespace Corvane::Core::Initialization {

void Initer::Init() {
    if (_running) return;
    _running = true;
    for (const SerializedInterface& entry : _initers) {
        if (IInitializer* item = entry.GetItem()) item->Init();
    }
    // Cleared after the last entry, so a later call repeats the pass.
    _running = false;
}

void Initer::Awake() {
    if (_initOnStart) Init();
}

void Initer::RegisterComponent() {
    Engine::ComponentRegistry::Register<Initer>("Initer");
}

}  // namespace Corvane::Core::Initialization
