/*
 * Keeps the frame order as a compile-time table of factory rows and turns it into live systems.
 * Create merges that table with the caller's rows, sorts by position and builds one instance per
 * row, which leaves two parallel lists: the instance at index i was made from row i. Init, Refresh
 * and Dispose then walk the instances front to back with the same state. Refresh can also add up
 * wall time per system when a timing vector is set.
 */
#include "game/systems/SystemList.h"

#include <chrono>

#include <algorithm>
#include <array>

#include "game/systems/analytics/AnalyticsSystem.h"
#include "game/systems/audio/AudioSystem.h"
#include "game/systems/audio/VibrationSystem.h"
#include "game/systems/battle/BattleSystem.h"
#include "game/systems/battle/InputSystem.h"
#include "game/systems/camera/CameraFollowSystem.h"
#include "game/systems/camera/CameraShakeSystem.h"
#include "game/systems/camera/FieldObserveSystem.h"
#include "game/systems/exchange/ExchangeSystem.h"
#include "game/systems/frame/FinalizeJobAtNewFrameSystem.h"
#include "game/systems/frame/FrameClearSystem.h"
#include "game/systems/frame/GarbageClearSystem.h"
#include "game/systems/keys/KeyApplySystem.h"
#include "game/systems/keys/KeyCollectSystem.h"
#include "game/systems/keys/TeleportAnimationSystem.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/loot/LootPointSystem.h"
#include "game/systems/loot/ResourceMachineSystem.h"
#include "game/systems/processes/PlayerProcessSystem.h"
#include "game/systems/render/FrustumRecalculateSystem.h"
#include "game/systems/shops/ShopActivationSystem.h"
#include "game/systems/sleep/SleepDreamAnimationSystem.h"
#include "game/systems/sleep/SleepPointActivationSystem.h"
#include "game/systems/snow/SnowMeltingSystem.h"
#include "game/systems/streaming/StreamingSystem.h"
#include "game/systems/ui/UISystem.h"
#include "game/systems/world/ResourceToUIAnimationSystem.h"
#include "game/systems/world/WorldSyncSystem.h"

namespace Tessel::Pellow::Systems {

namespace {

// Gives each system type a plain function whose address fits the row's Create pointer. The result
// converts to a base pointer, which may delete the system because IGameSystem has a virtual
// destructor.
template <class T>
std::unique_ptr<GameSystem> Make() {
    return std::make_unique<T>();
}

// Rows hold only a number, a name and a function pointer, so the table can be constexpr and no
// system is constructed until Create calls the row's function.
constexpr std::array Table{
    SystemListEntry{1, "FinalizeJobAtNewFrameSystem", &Make<FinalizeJobAtNewFrameSystem>},
    SystemListEntry{2, "InputSystem", &Make<InputSystem>},
    SystemListEntry{3, "BattleSystem", &Make<BattleSystem>},
    SystemListEntry{4, "CameraFollowSystem", &Make<CameraFollowSystem>},
    SystemListEntry{5, "SnowMeltingSystem", &Make<SnowMeltingSystem>},
    SystemListEntry{6, "PlayerProcessSystem", &Make<PlayerProcessSystem>},
    SystemListEntry{7, "ExchangeSystem", &Make<ExchangeSystem>},
    SystemListEntry{8, "ResourceMachineSystem", &Make<ResourceMachineSystem>},
    SystemListEntry{9, "LootPointSystem", &Make<LootPointSystem>},
    SystemListEntry{10, "SleepPointActivationSystem", &Make<SleepPointActivationSystem>},
    SystemListEntry{11, "ShopActivationSystem", &Make<ShopActivationSystem>},
    SystemListEntry{12, "KeyCollectSystem", &Make<KeyCollectSystem>},
    SystemListEntry{13, "KeyApplySystem", &Make<KeyApplySystem>},
    SystemListEntry{14, "LifeCycleSystem", &Make<LifeCycleSystem>},
    SystemListEntry{15, "CameraShakeSystem", &Make<CameraShakeSystem>},
    SystemListEntry{16, "FrustumRecalculateSystem", &Make<FrustumRecalculateSystem>},
    SystemListEntry{17, "FieldObserveSystem", &Make<FieldObserveSystem>},
    SystemListEntry{18, "ResourceToUIAnimationSystem", &Make<ResourceToUIAnimationSystem>},
    SystemListEntry{19, "WorldSyncSystem", &Make<WorldSyncSystem>},
    SystemListEntry{20, "AudioSystem", &Make<AudioSystem>},
    SystemListEntry{21, "StreamingSystem", &Make<StreamingSystem>},
    SystemListEntry{22, "VibrationSystem", &Make<VibrationSystem>},
    SystemListEntry{23, "UISystem", &Make<UISystem>},
    SystemListEntry{24, "SleepDreamAnimationSystem", &Make<SleepDreamAnimationSystem>},
    SystemListEntry{25, "TeleportAnimationSystem", &Make<TeleportAnimationSystem>},
    SystemListEntry{26, "AnalyticsSystem", &Make<AnalyticsSystem>},
    SystemListEntry{27, "FrameClearSystem", &Make<FrameClearSystem>},
    SystemListEntry{28, "GarbageClearSystem", &Make<GarbageClearSystem>},
};

// Starts at 1 so that i - 1 stays in range. Equal positions fail as well as descending ones: 13
// followed by 13 is rejected, while a gap such as 13 followed by 15 passes.
constexpr bool AscendingPositions() {
    for (size_t i = 1; i < Table.size(); ++i)
        if (Table[i].Position <= Table[i - 1].Position) return false;
    return true;
}
static_assert(AscendingPositions(), "system rows must be in frame order");

}  // namespace

std::span<const SystemListEntry> SystemList::Entries() {
    return Table;
}

SystemList SystemList::Create(std::span<const SystemListEntry> extra) {
    SystemList list;
    // The table's rows must go in before the extra ones, since the stable sort keeps insertion
    // order among equals. An extra row at position 14 thus lands after LifeCycleSystem and before
    // CameraShakeSystem.
    list._entries.assign(Table.begin(), Table.end());
    list._entries.insert(list._entries.end(), extra.begin(), extra.end());
    // Stable, so the table's own row comes first among rows of one position.
    std::stable_sort(
        list._entries.begin(), list._entries.end(),
        [](const SystemListEntry& a, const SystemListEntry& b) { return a.Position < b.Position; });
    list._systems.reserve(list._entries.size());
    // A row without a factory still takes a null slot; skipping it would shift later systems away
    // from their rows and their timing entries.
    for (const SystemListEntry& entry : list._entries)
        list._systems.push_back(entry.Create != nullptr ? entry.Create() : nullptr);
    return list;
}

void SystemList::Init(GlobalState& state) {
    for (auto& system : _systems)
        if (system != nullptr) system->Init(state);
}

void SystemList::Refresh(GlobalState& state) {
    // Without a timing vector the loop never reads the clock.
    if (_timings == nullptr) {
        for (auto& system : _systems)
            if (system != nullptr) system->Refresh(state);
        return;
    }
    // Resizing zero-fills only new slots and keeps earlier totals, so frames of 0.002 and 0.003
    // seconds add up to 0.005 until the vector's owner resets it.
    _timings->resize(_systems.size(), 0.0);
    for (size_t i = 0; i < _systems.size(); ++i) {
        if (_systems[i] == nullptr) continue;
        const auto start = std::chrono::steady_clock::now();
        _systems[i]->Refresh(state);
        (*_timings)[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

// Runs in frame order, not in reverse. The instances stay alive afterwards, until Clear or the
// list's destruction.
void SystemList::Dispose(GlobalState& state) {
    for (auto& system : _systems)
        if (system != nullptr) system->Dispose(state);
}

// Destroys the instances without calling their Dispose, so a caller that needs the shutdown step
// runs Dispose first.
void SystemList::Clear() {
    _systems.clear();
    _entries.clear();
}

}  // namespace Tessel::Pellow::Systems
