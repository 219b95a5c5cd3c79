// Test helper: the shipped game started as the app starts it (GameBootstrap on the headless host, a
// fixed seed, the UI event system installed), with the bot's touch driver for the taps and the thumb
// on the joystick (the pointer queue in screen pixels) and a few lookups of what the screens show.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/autoplay/TouchDriver.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/input/PointerEvent.h"
#include "engine/input/PointerQueue.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CoreInitializer.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/systems/ui/UISystem.h"
#include "game/ui/PlayerInputPopup.h"
#include "game/ui/PopupBase.h"

namespace Tessel::Pellow::Testing {

class HeadlessGameFixture : public ::testing::Test {
protected:
    // A phone in portrait, half the UI's reference resolution.
    static constexpr glm::ivec2 Screen{540, 960};
    static constexpr uint32_t Seed = 7;
    static constexpr int MaxStartFrames = 1200;
    static constexpr int ThumbPointer = 1;

    void SetUp() override {
        _previousAssets = Engine::AssetRoot::Root();
        _previousScreen = Engine::Gfx::Camera::ScreenSize();
        ASSERT_TRUE(Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets"));
        Engine::EngineShaders::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/shaders");
        Engine::Gfx::Camera::SetScreenSize(Screen);
        Engine::Random::InitState(Seed);
        Engine::SeedGuids(Seed);
        Engine::Problems problems;
        ASSERT_TRUE(game.Load(problems)) << problems.ToString();
        events.Install();
        BeforeStart();
        game.Start();
        ASSERT_NE(game.State(), nullptr);
        // The opening screen holds the game until a touch anywhere, as a player gives it.
        host.RunFrame();
        Tap(StartTouch());
        // The fly-over over the new field ends by itself; play starts after it.
        ASSERT_TRUE(RunUntil([&] { return Phase() == GamePhase::BattleProgress; }, MaxStartFrames))
            << "still in " << ToString(Phase());
    }

    // For what the game reads once at start-up (the haptics backend).
    virtual void BeforeStart() {}
    // Where the touch that starts the game lands, after its first frame.
    virtual glm::vec2 StartTouch() { return glm::vec2(Screen) * 0.5f; }

    void TearDown() override {
        events.Uninstall();
        game.Stop();
        scene.Clear();
        Engine::PointerQueue::Clear();
        Engine::Gfx::Camera::SetScreenSize(_previousScreen);
        if (!_previousAssets.empty()) Engine::AssetRoot::SetRoot(_previousAssets);
    }

    GlobalState& State() const { return *game.State(); }
    GamePhase Phase() const { return game.State()->Phase; }
    Systems::BattleState& Battle() const { return game.State()->BattleState; }
    glm::vec3 PlayerPosition() const { return Battle().ActivePlayerPtr().Position; }

    // Runs frames until `done` holds after one, at most `limit`; whether it came to hold.
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            host.RunFrame();
            if (done()) return true;
        }
        return false;
    }
    void Run(int frames) { host.Run(frames); }

    // The thumb on the joystick, delivered before the next frame: pressed where the overlay is free
    // if it is not down yet, then held at full deflection along `direction` (screen up is world z).
    void Steer(glm::vec2 direction) { _thumb.Steer(Joystick(), direction); }
    void LiftThumb() { _thumb.Release(); }
    UI::PlayerInputPopup* Joystick() const {
        return dynamic_cast<UI::PlayerInputPopup*>(Popups().Find(UI::PopupType::JoystickInput));
    }
    // A press and release of another finger at one screen point, and the frame that takes it.
    void Tap(glm::vec2 at, int pointer = 2) {
        App::TouchDriver::TapAt(at, pointer);
        host.RunFrame();
    }
    // A single touch event at an exact screen point, for gestures the driver does not make (a thumb
    // sliding along a chosen path); delivered before the next frame.
    static void Touch(Engine::PointerEventType type, glm::vec2 at, int pointer = ThumbPointer) {
        Engine::PointerQueue::Push({type, pointer, at});
    }

    // The popup manager of the running game.
    Systems::UISystem& Popups() const {
        const Systems::SystemList& systems = game.Root()->GameSystems();
        for (int i = 0; i < systems.Count(); ++i)
            if (auto* ui = dynamic_cast<Systems::UISystem*>(systems.At(i))) return *ui;
        std::abort();
    }

    UI::PopupBase* Shown(UI::PopupType type) const {
        UI::PopupBase* popup = Popups().Find(type);
        return popup != nullptr && popup->Active() && popup->GetGameObject().ActiveInHierarchy() ? popup
                                                                                                 : nullptr;
    }
    static Engine::Transform* Child(const UI::PopupBase& popup, const char* path) {
        return popup.GetTransform().Find(path);
    }
    static std::string TextAt(const UI::PopupBase& popup, const char* path) {
        const Engine::Transform* child = Child(popup, path);
        const auto* text =
            child != nullptr ? child->GetGameObject().GetComponent<Engine::UI::Text>() : nullptr;
        return text != nullptr ? text->GetText() : std::string("<missing " + std::string(path) + ">");
    }
    // The screen point at the centre of a rectangle, laid out as the next touch will find it.
    static glm::vec2 CentreOf(const Engine::Transform& transform) {
        if (Engine::UI::Canvas* canvas = Engine::UI::Canvas::Find(transform)) canvas->UpdateLayout();
        return Engine::UI::RectTransform::Require(transform.GetGameObject()).ScreenRect().Center();
    }

    Engine::Scene scene;
    GameBootstrap game{scene};
    Engine::HeadlessHost host{scene};
    Engine::UI::EventSystem events;

private:
    App::TouchDriver _thumb{ThumbPointer};
    std::filesystem::path _previousAssets;
    glm::ivec2 _previousScreen{0};
};

}  // namespace Tessel::Pellow::Testing
