// Test helper: a global state from the shipped configuration in play (BattleProgress) as a level has
// just been spawned at real time 0, with an empty bag and no camp records: tests place exchangers,
// heaps, sleep points and key gems by hand. Only the systems a test steps run.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/base/Time.h"
#include "game/db/DbManager.h"
#include "game/db/ExchangerDb.h"
#include "game/db/PlayerDb.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/view/PlayerViewBase.h"
#include "tests/game/systems/level/LoadedLevel.h"

namespace Tessel::Pellow::Systems::Testing {

struct CampFixture {
    static constexpr float FrameTime = 1.0f / 60.0f;

    LoadedLevel Level;
    GlobalState& State = *Level.State;
    BattleState& Battle = Level.State->BattleState;
    View::PlayerViewBase* PlayerView = nullptr;

    CampFixture() {
        State.Phase = GamePhase::BattleProgress;
        State.MaxProcessVelocity = Level.Db->PlayerDb().Find(0)->Params.MaxProcessVelocity;
        Battle.BagCapacity = LifeCycleSystem::InitialBagCapacity;
        Battle.PlayerBag =
            Engine::JobList<CurrencyType>(Battle.BagCapacity, Engine::Allocator::Persistent, "Bag");
        // What spawning a field sets: pacing starts now, a sleep is possible at once.
        Battle.LastProcessDataTime = Engine::Time::RealTimeSinceStartup();
        Battle.LastSleepTime = Engine::Time::RealTimeSinceStartup() - LifeCycleSystem::SleepCooldownHeadStart;
        Battle.KeyGemsCondition = LifeCycleSystem::KeyGemsPerLevel;

        Engine::GameObject* model = Level.Db->PlayerDb().Find(0)->View.Template();
        PlayerView = Level.Scene.Instantiate(*model).GetComponent<View::PlayerViewBase>();
        PlayerView->Init(Battle.BagCapacity);
        State.LevelViewState.PlayerView = PlayerView;
    }

    Player& ThePlayer() const { return Battle.ActivePlayerPtr(); }
    void MoveTo(glm::vec3 position, float velocity = 0.0f) const {
        ThePlayer().Position = position;
        ThePlayer().Velocity = velocity;
    }
    int32_t& Count(CurrencyType currency) const { return Battle.Resources[static_cast<int>(currency)]; }
    // Gems live in the bag as well as in the count.
    void GiveGems(int amount) const {
        Count(CurrencyType::Gems) += amount;
        for (int i = 0; i < amount; ++i)
            Battle.PlayerBag.Add(CurrencyType::Gems);
    }
    bool FigureVisible() const { return PlayerView->GetAnimator()->GetGameObject().ActiveSelf(); }

    // An exchanger of description `dbId` whose player point is `position` (world x, world z).
    void PlaceExchanger(int dbId, glm::vec2 position) const {
        const float r = Level.Db->ExchangerDb().Find(dbId)->UseRadius();
        Battle.Exchangers.Add(Exchanger{position, r * r, dbId});
    }
    void PlaceHeap(glm::vec2 center, int amount) const {
        Battle.PersistentLootPoints.Add(LootPoint{center, 6.25f, CurrencyType::Gems, amount, amount});
    }

    // One frame at 60 frames per second: `step` runs the systems under test in frame order; the life
    // cycle then applies the resource events they pushed.
    template <class Step>
    void Frame(Step&& step) const {
        Engine::Time::Advance(FrameTime);
        step();
        LifeCycleSystem::UpdateResources(State);
    }
};

}  // namespace Tessel::Pellow::Systems::Testing
