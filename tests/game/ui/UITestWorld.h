// Test helper for the screens: the shipped configuration (optionally edited before it loads), a
// canvas root and a global state over them, torn down in the right order. Templates outside the UI
// that cannot load yet in this build (their components or materials live in other layers) are
// replaced by empty ones, so the screens can be tested on their own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Problems.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/GlobalState.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"
#include "game/ui/UIComponents.h"
#include "tests/game/db/ShippedAssets.h"

namespace Tessel::Pellow::Testing {

class UITestWorld {
public:
    using Edit = std::function<void(const ShippedAssets&)>;

    explicit UITestWorld(const Edit& edit = {}) {
        UI::RegisterUIComponents();
        DbLoader::RegisterComponents();
        StubTemplatesThatCannotLoad();
        if (edit) edit(Assets);
        Db = DbLoader::LoadConfiguration(Scene, Prefabs, Problems);
        if (Db == nullptr) {
            ADD_FAILURE() << Problems.ToString();
            return;
        }
        Db->Init();
        Engine::GameObject& canvas = Scene.CreateGameObject("Canvas");
        CanvasComponent = &canvas.AddComponent<Engine::UI::Canvas>();
        CanvasComponent->UpdateLayout({1080, 1920});
        Canvas = &canvas.GetTransform();
        State = std::make_unique<GlobalState>(Engine::Ref<Engine::Gfx::Camera>{}, Canvas, *Db,
                                              Engine::Ref<Engine::AudioSource>{},
                                              Engine::Ref<Engine::AudioSource>{});
    }
    ~UITestWorld() {
        if (State) State->Dispose();
    }
    UITestWorld(const UITestWorld&) = delete;
    UITestWorld& operator=(const UITestWorld&) = delete;

    bool Loaded() const { return State != nullptr; }

    void StubTemplatesThatCannotLoad() const {
        const std::filesystem::path prefabs = Assets.Root() / "prefabs";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(prefabs)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            const std::string relative =
                std::filesystem::relative(entry.path(), Assets.Root()).generic_string();
            if (relative.rfind("prefabs/ui/", 0) == 0) continue;
            Engine::Scene scratch;
            Engine::PrefabLoader loader(scratch);
            Engine::Problems problems;
            if (loader.Load(relative, problems) != nullptr && problems.Empty()) continue;
            Assets.Write(relative, {{"name", entry.path().stem().string()}});
        }
    }

    ShippedAssets Assets;
    Engine::Scene Scene;
    Engine::PrefabLoader Prefabs{Scene};
    Engine::Problems Problems;
    std::unique_ptr<DbManager> Db;
    Engine::Transform* Canvas = nullptr;
    Engine::UI::Canvas* CanvasComponent = nullptr;
    std::unique_ptr<GlobalState> State;
};

}  // namespace Tessel::Pellow::Testing
