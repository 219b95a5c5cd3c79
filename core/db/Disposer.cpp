/*
 * Releases the listed items in list order, on request or, when _autoDispose is set, on
 * destruction.
 */
#include "core/db/Disposer.h"

#include "engine/scene/ComponentRegistry.h"

namespace Corvane::Core::Initialization {

void Disposer::ReleaseResources() {
    // Ends the recursion if an item's release calls back here.
    if (_running) return;
    _running = true;
    for (const SerializedDisposser& entry : _dispossers) {
        if (IDisposer* item = entry.GetItem()) item->ReleaseResources();
    }
    // Lets a later call, such as OnDestroy, walk the list again.
    _running = false;
}

void Disposer::OnDestroy() {
    if (_autoDispose) ReleaseResources();
}

void Disposer::RegisterComponent() {
    Engine::ComponentRegistry::Register<Disposer>("Disposer");
}

}  // namespace Corvane::Core::Initialization
