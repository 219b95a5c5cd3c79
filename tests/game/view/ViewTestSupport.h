// Test helper: a scene with every component of the game known by name, and live copies of small prefab
// fixtures written inline, so a view test authors its fields the way a template does.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/assets/Problems.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "game/ui/UIComponents.h"
#include "game/view/ViewComponents.h"

namespace Tessel::Pellow::View::Testing {

struct ViewScene {
    Engine::Scene Scene;
    Engine::PrefabLoader Prefabs{Scene};

    ViewScene() {
        // Everything the game registers, so shipped templates with screens load too.
        RegisterGameComponents();
        UI::RegisterUIComponents();
        RegisterViewComponents();
    }

    // The template built from `json`; fails the test on any problem.
    Engine::GameObject* Template(std::string_view name, std::string_view json) {
        Engine::Problems problems;
        Engine::GameObject* root = Prefabs.LoadFromText(std::string(name) + ".json", json, problems);
        EXPECT_TRUE(problems.Empty()) << problems.ToString();
        return root;
    }

    // A live copy of the fixture's root component T.
    template <class T>
    T& Spawn(std::string_view name, std::string_view json) {
        Engine::GameObject* root = Template(name, json);
        if (root == nullptr || root->GetComponent<T>() == nullptr) {
            ADD_FAILURE() << name << " has no root component of the expected type";
            return Scene.CreateGameObject("missing").AddComponent<T>();
        }
        return *Scene.Instantiate(*root).GetComponent<T>();
    }
};

}  // namespace Tessel::Pellow::View::Testing
