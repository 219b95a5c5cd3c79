// What a level change does with the old level: its walls, rocks, gems and teleport keys are switched
// off and wait in their pools for the next level, and the channels of the old field are emptied.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/pools/PoolFactory.h"
#include "engine/base/Random.h"
#include "game/events/CompleteExchangeProcessEvent.h"
#include "game/events/CompleteLootProcessEvent.h"
#include "game/events/CompleteMachineFillingProcessEvent.h"
#include "game/events/PlayerBagFlyEvent.h"
#include "game/events/PushPlayerBagEvent.h"
#include "game/events/SpawnNextLevelEvent.h"
#include "game/events/StartBagExchangeAnimationEvent.h"
#include "game/events/SyncPlayerBagHideEvent.h"
#include "game/events/SyncPlayerBagShowEvent.h"
#include "game/events/SyncPlayerRotationWithProcessEvent.h"
#include "game/events/SyncPlayerWeaponSwapEvent.h"
#include "game/events/SyncVfxStartEvent.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/pools/PooledTransforms.h"
#include "game/view/LevelEndTeleportView.h"
#include "tests/game/systems/level/LoadedLevel.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;

// Each key type has its own stack, so an item returned under another key is not found here. Items
// are compared by address.
template <class TKey>
bool Pooled(const Engine::Transform* item) {
    const auto& stack = Corvane::Core::PoolFactory::Pool<TKey, Engine::Ref<Engine::Transform>>::Stack;
    return std::any_of(stack.begin(), stack.end(),
                       [&](const Engine::Ref<Engine::Transform>& ref) { return ref.Get() == item; });
}

bool Holds(const Engine::TransformBatch& batch, const Engine::Transform* item) {
    for (int i = 0; i < batch.Length(); ++i)
        if (batch[i] == item) return true;
    return false;
}

// Copies the raw pointers so that the objects can still be looked up after the batch is cleared.
// The copy owns nothing; it relies on a pool, the view or the garbage list to keep the objects
// alive.
std::vector<Engine::Transform*> Items(const Engine::TransformBatch& batch) {
    std::vector<Engine::Transform*> items;
    for (int i = 0; i < batch.Length(); ++i)
        items.push_back(batch[i]);
    return items;
}

// An object of the old level either serves the new level or waits switched off in its pool; only when
// the pool is full does it wait, switched off, in the garbage instead.
template <class TKey>
void ExpectReusedOrPooled(const std::vector<Engine::Transform*>& old,
                          const std::vector<const Engine::TransformBatch*>& reused,
                          const std::vector<Engine::Ref<Engine::GameObject>>& garbage, const char* what) {
    using Pool = Corvane::Core::PoolFactory::Pool<TKey, Engine::Ref<Engine::Transform>>;
    // An empty list would let the loop pass without checking anything. A failed ASSERT leaves only
    // this helper, so the calling test goes on to its next check.
    ASSERT_FALSE(old.empty()) << what;
    for (const Engine::Transform* item : old) {
        ASSERT_NE(item, nullptr) << what;
        const bool inNewLevel = std::any_of(reused.begin(), reused.end(),
                                            [&](const Engine::TransformBatch* b) { return Holds(*b, item); });
        // An object that the new level took back is in use again, so neither the pool nor the
        // switched-off check applies to it.
        if (inNewLevel) continue;
        // The garbage holds game objects while the old lists hold transforms, so the comparison
        // goes through the transform's game object.
        const bool inGarbage = std::any_of(garbage.begin(), garbage.end(), [&](const auto& object) {
            return object.Get() == &item->GetGameObject();
        });
        // Lying in the garbage is accepted only while the pool stands at its limit; with room left
        // in the pool, the object should have gone there.
        EXPECT_TRUE(Pooled<TKey>(item) || (inGarbage && Pool::Count() == Pool::Limit))
            << what << " neither reused, pooled nor refused by a full pool";
        EXPECT_FALSE(item->GetGameObject().ActiveSelf()) << what << " still switched on";
    }
}

// One event of every channel that belongs to the old field.
template <class... E>
struct FieldChannels {
    // The fold pushes one default-made event per type, in the order of the template arguments.
    static void PushOneOfEach() { ((ChannelBus<E>::Channel += E{}), ...); }
    // Asks each channel whether something is waiting without taking it out, and lists the answers
    // in the same order, so a failure shows by position which channel was left filled.
    static std::vector<bool> Queued() { return {ChannelHelper::CanDrain(ChannelBus<E>::Channel)...}; }
};
using OldFieldChannels =
    FieldChannels<Events::SyncPlayerRotationWithProcessEvent, Events::CompleteExchangeProcessEvent,
                  Events::CompleteLootProcessEvent, Events::CompleteMachineFillingProcessEvent,
                  Events::SyncPlayerWeaponSwapEvent, Events::PlayerBagFlyEvent, Events::PushPlayerBagEvent,
                  Events::SyncPlayerBagShowEvent, Events::SyncPlayerBagHideEvent,
                  Events::StartBagExchangeAnimationEvent, Events::SyncVfxStartEvent>;

// Level 0 built, with two keys at the teleport, one on its way there, and two rock modules.
struct OldLevel {
    Testing::LoadedLevel Level;
    LifeCycleSystem System;
    std::vector<Engine::Transform*> Walls, Rocks, Gems, Keys;

    // A constructor cannot use ASSERT, so a failed step returns early and leaves the lists empty.
    // The tests notice this through their own checks on State and on the lists.
    OldLevel() {
        if (Level.State == nullptr) return;
        Engine::Random::InitState(3);
        // The refresh builds level 0 and with it the view used below, so the keys and rocks can be
        // added only afterwards.
        System.Refresh(*Level.State);  // builds level 0
        LevelViewState& view = Level.View();
        View::LevelEndTeleportView* teleport = view.TeleportView.Get();
        if (teleport == nullptr) return;
        for (int i = 0; i < 3; ++i) {
            Engine::Transform* key = TakeFromPool<LevelEndKeyGemRoot>();
            // Switched on explicitly, so that finding the key switched off later proves that the
            // level change did it.
            key->GetGameObject().SetActive(true);
            // Keys 0 and 1 are handed to the teleport, and key 2 stays in the view's list of
            // travelling keys. The level change has to collect from both places.
            if (i < 2) {
                teleport->PushKey(key);
            } else {
                // The key and its animation data are added as a pair, so the two lists keep the
                // same length.
                view.LevelEndKeys.Add(key);
                view.LevelEndKeysAnimationData.Add(LevelEndKeyAnimationData{});
            }
            Keys.push_back(key);
        }
        // No level places rock modules today; two stand in for the ones a level would.
        for (int i = 0; i < 2; ++i) {
            Engine::Transform* rock = TakeFromPool<WallRocksModule>();
            rock->GetGameObject().SetActive(true);
            view.WallRocks.Add(rock);
        }
        Walls = Items(view.Walls);
        Rocks = Items(view.WallRocks);
        for (const Engine::TransformBatch& heap : view.LootPointsHolder)
            for (Engine::Transform* gem : Items(heap))
                Gems.push_back(gem);
    }
};

// Clears the view without building a new level. Nothing can have been reused, so each old object
// has to be in its pool or, if that is full, in the garbage.
TEST(LevelChange, TheOldLevelsWallsRocksGemsAndKeysArePooledSwitchedOff) {
    OldLevel old;
    ASSERT_NE(old.Level.State, nullptr);
    // Three keys show that the constructor got past the teleport lookup and did not return early.
    ASSERT_EQ(old.Keys.size(), 3u);
    LevelViewState& view = old.Level.View();

    LifeCycleSystem::ClearViewState(view);

    EXPECT_EQ(view.Walls.Length(), 0);
    EXPECT_EQ(view.WallRocks.Length(), 0);
    EXPECT_TRUE(view.LootPointsHolder.empty());
    EXPECT_EQ(view.LevelEndKeys.Length(), 0);
    EXPECT_EQ(view.LevelEndKeysAnimationData.Length(), 0);
    ExpectReusedOrPooled<WallModule>(old.Walls, {}, view.Garbage, "wall");
    ExpectReusedOrPooled<WallRocksModule>(old.Rocks, {}, view.Garbage, "rock");
    ExpectReusedOrPooled<FlyingBaseGemRoot>(old.Gems, {}, view.Garbage, "gem");
    // The list includes the two keys that only the teleport held, so this also proves that
    // clearing the view empties the teleport.
    ExpectReusedOrPooled<LevelEndKeyGemRoot>(old.Keys, {}, view.Garbage, "key");
}

// Goes through the system's own refresh, as a level change in the game does, so the clearing and
// the next build happen in one call. Walls and gems may therefore come straight back out of their
// pools.
TEST(LevelChange, TheNextLevelEmptiesTheOldFieldsChannelsAndLeavesNoOldObjectStanding) {
    OldLevel old;
    ASSERT_NE(old.Level.State, nullptr);
    LevelViewState& view = old.Level.View();
    old.Level.State->Phase = GamePhase::TeleportAwait;

    // The events are queued before the refresh, so that there is something for the level change to
    // remove.
    OldFieldChannels::PushOneOfEach();
    ChannelBus<SpawnNextLevelEvent>::Channel += SpawnNextLevelEvent{};
    old.System.Refresh(*old.Level.State);
    // Proves that the level really changed; the checks below would mean nothing if the old one
    // were still running.
    ASSERT_EQ(old.Level.Battle().IslandId, 1);

    // The 11 stands for the number of event types in OldFieldChannels and has to change with that
    // list.
    EXPECT_EQ(OldFieldChannels::Queued(), std::vector<bool>(11, false));
    // What the new level did not take back from the pools stands switched off.
    std::vector<const Engine::TransformBatch*> heaps;
    // Gathered after the refresh, because these are addresses of the new level's batches inside
    // the view.
    for (const Engine::TransformBatch& heap : view.LootPointsHolder)
        heaps.push_back(&heap);
    ExpectReusedOrPooled<WallModule>(old.Walls, {&view.Walls}, view.Garbage, "wall");
    ExpectReusedOrPooled<FlyingBaseGemRoot>(old.Gems, heaps, view.Garbage, "gem");
    // No batch is offered as a place of reuse: a new level starts without keys at its teleport, so
    // each old key must have been put away.
    ExpectReusedOrPooled<LevelEndKeyGemRoot>(old.Keys, {}, view.Garbage, "key");
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
