/*
 * Sends pointer events through the queue and compares the exact sequence of callbacks that
 * recording components write to a shared log. Send pushes one event and dispatches it at once, and
 * TakeLog returns what has been logged since the last take and empties the log. Targets are images
 * with a Recorder, placed in pixels on a 1000 x 1000 canvas. The expected sequences fix the order
 * of callbacks as well as which object receives them.
 */
#include "engine/ui/EventSystem.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/PointerQueue.h"
#include "tests/engine/ui/UITestSupport.h"

namespace Engine::UI {
namespace {

// One log serves all recorders, so the order of events across different objects is kept. It lives
// as long as the program, which is why SetUp clears it before a test begins.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Writes "<object>:<event>:<pointer>" for every event it receives.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler,
                 public IPointerExitHandler,
                 public IPointerClickHandler {
public:
    void OnPointerDown(const PointerEventData& e) override { Note("Down", e); }
    void OnDrag(const PointerEventData& e) override { Note("Drag", e); }
    void OnPointerUp(const PointerEventData& e) override { Note("Up", e); }
    void OnPointerExit(const PointerEventData& e) override { Note("Exit", e); }
    void OnPointerClick(const PointerEventData& e) override { Note("Click", e); }
    bool DestroyOnDown = false;

private:
    // The entry is written before the object is destroyed, because it needs the object's name.
    // Converting to a string compares the text; comparing the two char pointers would compare
    // addresses.
    void Note(const char* what, const PointerEventData& e) {
        Log().push_back(GetGameObject().Name() + ":" + what + ":" + std::to_string(e.PointerId));
        if (DestroyOnDown && std::string(what) == "Down")
            GetGameObject().GetScene().Destroy(&GetGameObject());
    }
};

class EventSystemTest : public Testing::UIFixture {
protected:
    void SetUp() override {
        Testing::UIFixture::SetUp();
        PixelCanvas({1000, 1000});
        Log().clear();
        events.Install();
    }
    Image& Target(const std::string& name, glm::vec2 centre, glm::vec2 size, Transform* parent = nullptr) {
        Image& image = ImageAt(name, centre, size, parent);
        image.GetGameObject().AddComponent<Recorder>();
        return image;
    }
    void Send(PointerEventType type, int id, glm::vec2 at) {
        PointerQueue::Push({type, id, at});
        PointerQueue::Dispatch();
    }
    // Swapping with an empty vector hands over the entries and leaves the log empty for the next
    // step.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(Log());
        return out;
    }

    EventSystem events;
};

using V = std::vector<std::string>;

TEST_F(EventSystemTest, TheTopmostRaycastTargetTakesThePress) {
    Image& a = Target("A", {200, 200}, {200, 200});
    Image& b = Target("B", {260, 260}, {200, 200});  // later sibling: drawn over A
    struct Case {
        const char* Name;
        std::function<void()> Setup;
        glm::vec2 At;
        const char* Expected;  // receiver, or "" for none
    };
    // The setups add up from row to row, so the rows cannot be reordered freely. Disabling B first
    // turns its raycast flag back on, so only the disabled state can explain the miss; the next
    // row enables B again before moving it behind A.
    const Case cases[] = {
        {"overlap goes to the later sibling", [] {}, {250, 250}, "B"},
        {"only A there", [] {}, {120, 120}, "A"},
        {"outside both", [] {}, {600, 600}, ""},
        {"B ignores pointers", [&] { b.SetRaycastTarget(false); }, {250, 250}, "A"},
        {"B disabled", [&] { b.SetRaycastTarget(true), b.SetEnabled(false); }, {250, 250}, "A"},
        {"B brought behind",
         [&] { b.SetEnabled(true), b.GetTransform().SetAsFirstSibling(); },
         {250, 250},
         "A"},
        {"A inactive", [&] { a.GetGameObject().SetActive(false); }, {250, 250}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Setup();
        Send(PointerEventType::Down, 0, c.At);
        Send(PointerEventType::Up, 0, c.At);
        const V log = TakeLog();
        if (*c.Expected) {
            const std::string who = c.Expected;
            // A plain tap ends in the order Up, Click, Exit: lifting the pointer also makes it
            // leave the object.
            EXPECT_EQ(log, (V{who + ":Down:0", who + ":Up:0", who + ":Click:0", who + ":Exit:0"}));
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST_F(EventSystemTest, DragAndReleaseGoToThePressedObjectAndClickNeedsTheSameTarget) {
    Target("A", {200, 200}, {200, 200});
    Target("B", {600, 200}, {200, 200});

    // Pressed on A, dragged over to B and released there: A keeps the gesture, nobody clicks.
    Send(PointerEventType::Down, 3, {200, 200});
    // A spans 100 to 300 across, so this drag stays inside it and causes no Exit; the next one, at
    // 600, does.
    Send(PointerEventType::Drag, 3, {250, 200});
    Send(PointerEventType::Drag, 3, {600, 200});
    Send(PointerEventType::Up, 3, {600, 200});
    // The Exit comes before the Drag that caused it, and that Drag still goes to A. B gets an Exit
    // although it was never pressed, because the pointer was over it when it lifted. Entering B
    // leaves no trace, since Recorder has no handler for that.
    EXPECT_EQ(TakeLog(), (V{"A:Down:3", "A:Drag:3", "A:Exit:3", "A:Drag:3", "A:Up:3", "B:Exit:3"}));

    // Leaving and coming back before the release still clicks.
    Send(PointerEventType::Down, 3, {200, 200});
    Send(PointerEventType::Drag, 3, {800, 800});
    Send(PointerEventType::Drag, 3, {210, 210});
    Send(PointerEventType::Up, 3, {210, 210});
    EXPECT_EQ(TakeLog(),
              (V{"A:Down:3", "A:Exit:3", "A:Drag:3", "A:Drag:3", "A:Up:3", "A:Click:3", "A:Exit:3"}));

    // Pressed on nothing, released on A: A hears nothing.
    Send(PointerEventType::Down, 3, {900, 900});
    Send(PointerEventType::Up, 3, {200, 200});
    EXPECT_TRUE(TakeLog().empty());

    // Drags and releases of a pointer that is not down are ignored.
    Send(PointerEventType::Drag, 9, {200, 200});
    Send(PointerEventType::Up, 9, {200, 200});
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(EventSystemTest, ACancelReleasesWithoutAClickAndCancelAllEndsEveryGesture) {
    Target("A", {200, 200}, {200, 200});
    Target("B", {600, 200}, {200, 200});
    Send(PointerEventType::Down, 3, {200, 200});
    // The position is still on A, so a normal Up here would click; the cancel gives Up and Exit
    // only.
    Send(PointerEventType::Cancel, 3, {200, 200});
    EXPECT_EQ(TakeLog(), (V{"A:Down:3", "A:Up:3", "A:Exit:3"}));

    // Two fingers down: both let go, and what they do afterwards until they lift is nobody's.
    Send(PointerEventType::Down, 3, {200, 200});
    Send(PointerEventType::Down, 4, {600, 200});
    // Throws away the two Down entries so the next check sees only what CancelAll causes.
    TakeLog();
    events.CancelAll();
    // Pointer 4, pressed last, is released before pointer 3, and both callbacks of one pointer
    // come before those of the other.
    EXPECT_EQ(TakeLog(), (V{"B:Up:4", "B:Exit:4", "A:Up:3", "A:Exit:3"}));
    EXPECT_EQ(events.PressedPointerCount(), 0);
    Send(PointerEventType::Drag, 3, {210, 200});
    Send(PointerEventType::Up, 3, {210, 200});
    Send(PointerEventType::Up, 4, {600, 200});
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(EventSystemTest, PointersAreTrackedSeparatelyAndReceiversAreFoundUpTheHierarchy) {
    // The joystick screen: a full-screen receiver whose child images have no handlers of their own.
    Image& screen = Target("Screen", {500, 500}, {1000, 1000});
    ImageAt("Decor", {500, 500}, {100, 100}, &screen.GetTransform());

    // Decor has no Recorder, so the press travels up to its parent and is logged under Screen.
    Send(PointerEventType::Down, 1, {500, 500});  // on the child image
    Send(PointerEventType::Down, 2, {100, 900});
    Send(PointerEventType::Drag, 2, {120, 880});
    Send(PointerEventType::Up, 1, {500, 500});
    Send(PointerEventType::Up, 2, {120, 880});
    // Lifting pointer 1 leaves pointer 2 pressed. Both pointers click, since each was released on
    // the receiver it pressed.
    EXPECT_EQ(TakeLog(),
              (V{"Screen:Down:1", "Screen:Down:2", "Screen:Drag:2", "Screen:Up:1", "Screen:Click:1",
                 "Screen:Exit:1", "Screen:Up:2", "Screen:Click:2", "Screen:Exit:2"}));
    EXPECT_EQ(events.PressedPointerCount(), 0);
}

TEST_F(EventSystemTest, HigherSortOrderCanvasesAreHitFirst) {
    GameObject& overlay = scene.CreateGameObject("Overlay");
    RectTransform::Require(overlay);
    Canvas& top = overlay.AddComponent<Canvas>();
    top.ScaleMode = CanvasScaleMode::ConstantPixelSize;
    top.SortOrder = 5;
    // This canvas is laid out on its own, with the same pixel size as the fixture's, so High and
    // Low cover the same pixels and only the sort order decides.
    top.UpdateLayout({1000, 1000});
    Target("Low", {500, 500}, {400, 400});
    Target("High", {500, 500}, {400, 400}, &overlay.GetTransform());
    Send(PointerEventType::Down, 0, {500, 500});
    EXPECT_EQ(TakeLog(), (V{"High:Down:0"}));
    top.SortOrder = -1;
    // Pointer 0 is still held from the first press, so a second pointer is used. The changed sort
    // order counts at once, without another layout.
    Send(PointerEventType::Down, 1, {500, 500});
    EXPECT_EQ(TakeLog(), (V{"Low:Down:1"}));
}

TEST_F(EventSystemTest, AReceiverThatDestroysItselfEndsItsGestureQuietly) {
    Image& a = Target("A", {200, 200}, {200, 200});
    a.GetGameObject().GetComponent<Recorder>()->DestroyOnDown = true;
    Send(PointerEventType::Down, 0, {200, 200});
    Send(PointerEventType::Drag, 0, {210, 200});
    Send(PointerEventType::Up, 0, {210, 200});
    // The drag and the release were sent before this flush, so the Destroy call alone has to stop
    // delivery to the object.
    scene.FlushDestroyed();
    EXPECT_EQ(TakeLog(), (V{"A:Down:0"}));
    EXPECT_EQ(events.PressedPointerCount(), 0);
}

TEST_F(EventSystemTest, UninstallingStopsDelivery) {
    Target("A", {200, 200}, {200, 200});
    events.Uninstall();
    EXPECT_EQ(EventSystem::Current(), nullptr);
    // The event is still queued and dispatched, but with no current event system it reaches
    // nobody.
    Send(PointerEventType::Down, 0, {200, 200});
    EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace Engine::UI
