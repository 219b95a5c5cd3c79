/*
 * Drives a button through queued pointer events and checks its clicks, its tint and changes to its
 * listeners. The fixture installs an event system and puts one button on a canvas where one unit
 * is one pixel. Pushed events act only once Dispatch hands them on. Within a test, later checks
 * build on the press state and listeners that earlier steps left behind.
 */
#include "engine/ui/Button.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/PointerQueue.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/ui/UITestSupport.h"

namespace Engine::UI {
namespace {

class ButtonTest : public Testing::UIFixture {
protected:
    void SetUp() override {
        Testing::UIFixture::SetUp();
        PixelCanvas({1000, 1000});
        events.Install();
        // Centre and size put the button at 400 to 600 across and 450 to 550 up, so (520, 510) is
        // on it and (800, 800) is off it.
        Image& image = ImageAt("Store", {500, 500}, {200, 100});
        button = &image.GetGameObject().AddComponent<Button>();
        graphic = &image;
    }
    void Tap(glm::vec2 down, glm::vec2 up) {
        PointerQueue::Push({PointerEventType::Down, 1, down});
        PointerQueue::Push({PointerEventType::Up, 1, up});
        PointerQueue::Dispatch();
    }

    EventSystem events;
    Button* button = nullptr;
    Image* graphic = nullptr;
};

TEST_F(ButtonTest, ClicksInvokeListenersOnlyForPressAndReleaseOnTheButtonWhileInteractable) {
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    // The label is a child: a release over it is still a release over the button.
    Text& label = MakeRect("Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &button->GetTransform())
                      .GetGameObject()
                      .AddComponent<Text>();
    // The label stretches over the whole button and, as a raycast target, can take the hit itself;
    // the press then has to find the button through the parent.
    label.SetRaycastTarget(true);
    struct Case {
        const char* Name;
        glm::vec2 Down, Up;
        bool Interactable;
        int Clicks;
    };
    const Case cases[] = {{"tap", {500, 500}, {520, 510}, true, 1},
                          {"released outside", {500, 500}, {800, 800}, true, 0},
                          {"pressed outside", {800, 800}, {500, 500}, true, 0},
                          {"not interactable", {500, 500}, {500, 500}, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        clicks = 0;
        button->SetInteractable(c.Interactable);
        Tap(c.Down, c.Up);
        EXPECT_EQ(clicks, c.Clicks);
    }
}

TEST_F(ButtonTest, PressTintShowsWhileHeldOverTheButton) {
    const glm::vec4 normal = button->NormalColor, pressed = button->PressedColor;
    EXPECT_EQ(graphic->Tint(), normal);
    PointerQueue::Push({PointerEventType::Down, 1, {500, 500}});
    PointerQueue::Dispatch();
    EXPECT_EQ(graphic->Tint(), pressed);
    PointerQueue::Push({PointerEventType::Drag, 1, {900, 900}});
    PointerQueue::Dispatch();
    EXPECT_EQ(graphic->Tint(), normal);
    // Pointer 1 is still down, so coming back over the button restores the pressed tint without a
    // new Down.
    PointerQueue::Push({PointerEventType::Drag, 1, {500, 500}});
    PointerQueue::Dispatch();
    EXPECT_EQ(graphic->Tint(), pressed);
    PointerQueue::Push({PointerEventType::Up, 1, {500, 500}});
    PointerQueue::Dispatch();
    EXPECT_EQ(graphic->Tint(), normal);
    // The tint changes in the setter itself; no dispatch is needed before the check.
    button->SetInteractable(false);
    EXPECT_EQ(graphic->Tint(), button->DisabledColor);
}

TEST_F(ButtonTest, ListenersChangedDuringAClickTakeEffectSafely) {
    ClickEvent& click = button->OnClick();
    std::vector<std::string> calls;
    // The lambdas capture these by reference, so the first listener sees the id that second
    // receives only after that listener was added. Zero in late means not added yet, which keeps
    // later clicks from adding another copy.
    ClickEvent::ListenerId second = 0, late = 0;
    ClickEvent::ListenerId self = 0;
    click.AddListener([&] {
        calls.push_back("first");
        click.RemoveListener(second);  // not run yet: skipped in this click
        if (!late) late = click.AddListener([&] { calls.push_back("late"); });  // waits for the next one
    });
    second = click.AddListener([&] { calls.push_back("second"); });
    self = click.AddListener([&] {
        calls.push_back("self");
        click.RemoveListener(self);  // removing the running listener must not destroy it mid-call
        calls.push_back("self still running");
    });
    Tap({500, 500}, {500, 500});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "self still running"}));
    // Of the three original listeners only the first is left, plus the late one it added.
    EXPECT_EQ(click.ListenerCount(), 2);

    calls.clear();
    Tap({500, 500}, {500, 500});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));

    // A popup's hide removes every listener, also from inside a click.
    click.AddListener([&] { click.RemoveAllListeners(); });
    calls.clear();
    Tap({500, 500}, {500, 500});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
    EXPECT_EQ(click.ListenerCount(), 0);
    calls.clear();
    Tap({500, 500}, {500, 500});
    EXPECT_TRUE(calls.empty());
    // This id was already removed during the first click, so removing it again reports false.
    EXPECT_FALSE(click.RemoveListener(second));
}

}  // namespace
}  // namespace Engine::UI
