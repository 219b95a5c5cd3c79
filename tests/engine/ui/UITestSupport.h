// Test helper: a scene with one screen-space canvas and short ways to add rectangles, images and
// texts under it. Shaders and fonts come from the source tree.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/assets/AssetRoot.h"
#include "engine/fx/EngineShaders.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine::Testing {

struct RectLayout {
    glm::vec2 AnchorMin{0.5f};
    glm::vec2 AnchorMax{0.5f};
    glm::vec2 Pivot{0.5f};
    glm::vec2 Position{0.f};
    glm::vec2 Size{100.f};
};

class UIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AssetRoot::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/assets");
        EngineShaders::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/shaders");
        GameObject& root = scene.CreateGameObject("Canvas");
        UI::RectTransform::Require(root);
        canvas = &root.AddComponent<UI::Canvas>();
        canvas->UpdateLayout({1080, 1920});
    }
    void TearDown() override { scene.Clear(); }

    // A canvas that maps one reference unit to one pixel whatever the screen.
    void PixelCanvas(glm::ivec2 screen) {
        canvas->ScaleMode = UI::CanvasScaleMode::ConstantPixelSize;
        canvas->UpdateLayout(screen);
    }

    UI::RectTransform& MakeRect(const std::string& name, const RectLayout& layout,
                                Transform* parent = nullptr) {
        GameObject& go = scene.CreateGameObject(name, parent ? parent : &canvas->GetTransform());
        UI::RectTransform& rect = UI::RectTransform::Require(go);
        rect.SetAnchors(layout.AnchorMin, layout.AnchorMax);
        rect.SetPivot(layout.Pivot);
        rect.SetSizeDelta(layout.Size);
        rect.SetAnchoredPosition(layout.Position);
        return rect;
    }
    // An image of `size` whose centre sits at `centre` in canvas units from the canvas's bottom-left.
    UI::Image& ImageAt(const std::string& name, glm::vec2 centre, glm::vec2 size,
                       Transform* parent = nullptr) {
        UI::RectTransform& rect =
            MakeRect(name, {{0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f}, centre, size}, parent);
        return rect.GetGameObject().AddComponent<UI::Image>();
    }

    Scene scene;
    UI::Canvas* canvas = nullptr;
};

}  // namespace Engine::Testing
