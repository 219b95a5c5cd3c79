/*
 * Steps two label animations by hand and compares the visible character count after each step. One
 * types the text out once and then waits, the other keeps revealing its last few characters in a
 * loop. Both get their label and timing before Init, and the typing one also needs Launch before a
 * step has any effect.
 */
#include "game/ui/TextAppearanceAnimation.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/scene/Scene.h"
#include "game/ui/TextAppearanceLoopAnimation.h"

namespace Tessel::Pellow::UI {
namespace {

TEST(TextAppearanceAnimation, TypesOneCharacterPerStepThenWaits) {
    Engine::Scene scene;
    Engine::GameObject& go = scene.CreateGameObject("Label");
    auto& text = go.AddComponent<Engine::UI::Text>();
    text.SetText("Hello there!");  // 12 characters
    auto& animation = go.AddComponent<TextAppearanceAnimation>();
    animation.SetText(&text);
    animation.SetCharacterTime(0.1f);
    animation.Init();
    EXPECT_EQ(text.MaxVisibleCharacters(), 0);
    animation.Step(0.5f);
    EXPECT_EQ(text.MaxVisibleCharacters(), 0) << "nothing moves before Launch";

    animation.Launch();
    std::vector<int> shown;
    for (int frame = 0; frame < 13; ++frame) {
        // The extra 1e-4 keeps float rounding from leaving a step just short of 0.1 s; over 13
        // steps it adds up to 0.0013 s, too little for another character.
        animation.Step(0.1f + 1e-4f);
        shown.push_back(text.MaxVisibleCharacters());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}));
    EXPECT_EQ(animation.GetState(), TextAppearanceAnimation::State::Awaiting);
}

TEST(TextAppearanceLoopAnimation, CyclesTheTrailingCharacters) {
    Engine::Scene scene;
    Engine::GameObject& go = scene.CreateGameObject("Label");
    auto& text = go.AddComponent<Engine::UI::Text>();
    text.SetText("Wait...");  // 7 characters, the last 3 cycle
    auto& animation = go.AddComponent<TextAppearanceLoopAnimation>();
    animation.Setup(&text, 0.25f, 3);
    animation.Init();
    // 7 - 3 = 4 characters stay visible, so a cycle runs 4, 5, 6, 7 and takes four steps.
    std::vector<int> shown{text.MaxVisibleCharacters()};
    for (int step = 0; step < 6; ++step) {
        animation.Step(0.25f);
        shown.push_back(text.MaxVisibleCharacters());
    }
    EXPECT_EQ(shown, (std::vector<int>{4, 5, 6, 7, 4, 5, 6}));

    // A screen that holds the game stops game time; the dots go on cycling in its frames.
    Engine::Time::SetTimeScale(0.0f);
    Engine::Time::Advance(0.25f);
    scene.Update();
    // The time scale is global; it goes back only after the update that had to run with it
    // stopped.
    Engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(text.MaxVisibleCharacters(), 7);
}

}  // namespace
}  // namespace Tessel::Pellow::UI
