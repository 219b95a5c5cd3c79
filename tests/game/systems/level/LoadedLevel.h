// Test helper: the shipped configuration loaded into a scene with a camera, and a global state built
// from it in BattleWait, as the game root builds it. No system but the ones a test calls runs, so the
// events a step pushes stay in their channels for the test to read.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/gfx/Camera.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "game/GlobalState.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/frame/FinalizeJobAtNewFrameSystem.h"
#include "game/ui/UIComponents.h"
#include "game/view/ViewComponents.h"

namespace Tessel::Pellow::Systems::Testing {

template <class T>
std::vector<T> Drain() {
    std::vector<T> events;
    while (true) {
        auto event = Framework::ChannelHelper::Pull(Framework::ChannelBus<T>::Channel);
        if (!event.HasValue) return events;
        events.push_back(event.Value);
    }
}

struct LoadedLevel {
    std::filesystem::path PreviousRoot = Engine::AssetRoot::Root();
    Engine::Scene Scene;
    Engine::PrefabLoader Prefabs{Scene};
    std::unique_ptr<DbManager> Db;
    Engine::Gfx::Camera* Camera = nullptr;
    std::unique_ptr<GlobalState> State;

    // The shipped assets, or a folder holding an edited copy of them.
    explicit LoadedLevel(std::filesystem::path assets = std::filesystem::path(PELLOW_SOURCE_DIR) / "assets") {
        RegisterGameComponents();
        View::RegisterViewComponents();
        UI::RegisterUIComponents();
        Engine::AssetRoot::SetRoot(assets);
        Engine::Problems problems;
        Db = DbLoader::LoadConfiguration(Scene, Prefabs, problems);
        if (Db == nullptr) {
            ADD_FAILURE() << problems.ToString();
            return;
        }
        // As in the game scene, the camera hangs under the scene's root object.
        Engine::GameObject& root = Scene.CreateGameObject("Game");
        Engine::GameObject& camera = Scene.CreateGameObject("Camera", &root.GetTransform());
        camera.GetTransform().SetPosition({0.0f, 14.0f, -12.0f});
        Camera = &camera.AddComponent<Engine::Gfx::Camera>();
        State = std::make_unique<GlobalState>(Camera, nullptr, *Db, nullptr, nullptr);
        State->Phase = GamePhase::BattleWait;
        Db->Init();
    }
    ~LoadedLevel() {
        FinalizeJobAtNewFrameSystem::CompleteQueuedJobs();
        Engine::JobScheduler::CompleteAll();
        if (State != nullptr) State->Dispose();
        Scene.Clear();
        if (!PreviousRoot.empty()) Engine::AssetRoot::SetRoot(PreviousRoot);
    }
    LoadedLevel(const LoadedLevel&) = delete;
    LoadedLevel& operator=(const LoadedLevel&) = delete;

    BattleState& Battle() const { return State->BattleState; }
    LevelViewState& View() const { return State->LevelViewState; }
    const SnowMeltingSetup& Setup() const { return Db->UIDb().SnowMeltingSetup(); }
};

}  // namespace Tessel::Pellow::Systems::Testing
