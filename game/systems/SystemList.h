// The ordered list of systems the root steps, and the one table where that order is written down.
// Each row names a system by its place in the frame (1 runs first), so a system joins the loop by
// adding its row in position order. Because the order is fixed, an event pushed by a system is seen
// in the same frame by every later system and in the next frame by every earlier one.
//
// Usage (the root): `_systems = SystemList::Create(); _systems.Init(state);` then `Refresh(state)`
// every frame and `Dispose(state)` at shutdown. Extra rows (tools, test probes) may be merged in at
// their positions; a row shares its position with the table's row by running right after it.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

using GameSystem = IGameSystem<GlobalState>;

struct SystemListEntry {
    int Position = 0;  // place in the frame order, from 1
    std::string_view Name;
    std::unique_ptr<GameSystem> (*Create)() = nullptr;
};

class SystemList {
public:
    // Every system that exists, by ascending position.
    static std::span<const SystemListEntry> Entries();
    // A fresh instance of every system of the table and of `extra`, in frame order.
    static SystemList Create(std::span<const SystemListEntry> extra = {});

    // Each system in list order; an absent entry is skipped.
    void Init(GlobalState& state);
    void Refresh(GlobalState& state);
    void Dispose(GlobalState& state);

    int Count() const { return static_cast<int>(_systems.size()); }
    GameSystem* At(int index) const { return _systems[static_cast<size_t>(index)].get(); }
    // The table row each system was made from, in the same order.
    const SystemListEntry& EntryAt(int index) const { return _entries[static_cast<size_t>(index)]; }
    void Clear();

    // Profiling: while set, every Refresh adds each system's wall time in seconds to its entry
    // (indexed like At). Null (the default) measures nothing.
    void SetTimings(std::vector<double>* timings) const { _timings = timings; }

private:
    std::vector<SystemListEntry> _entries;
    std::vector<std::unique_ptr<GameSystem>> _systems;
    mutable std::vector<double>* _timings = nullptr;
};

}  // namespace Tessel::Pellow::Systems
