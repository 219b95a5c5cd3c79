/*
 * Drives the on-screen joystick with hand-made pointer events and checks the direction it
 * publishes, the position of its knob and whether its graphics show. The fixture builds a small
 * scene with a ring and a knob, then each test feeds presses, drags and lifts straight into the
 * popup's handlers. A direction is read by running one refresh and taking the event from a static
 * channel, so every refresh here goes through the helper that also empties that channel.
 */
#include "game/ui/PlayerInputPopup.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "game/events/UIJoystickInputEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

namespace Tessel::Pellow::UI {
namespace {

using Engine::UI::PointerEventData;

// Any call for the database aborts the whole test run, so a joystick that starts to read
// configuration shows up at once.
class NullRoot final : public IRootState {
public:
    Engine::Ref<Engine::Transform> CanvasRoot() const override { return {}; }
    // The joystick never reaches the configuration.
    Tessel::Pellow::DbManager& DbManager() const override { std::abort(); }
};

class PlayerInputPopupTest : public ::testing::Test {
protected:
    // The knob is a child of the ring, so its anchored position is measured from the ring and not
    // from the screen. Graphics and radius are set before Init.
    void SetUp() override {
        Engine::GameObject& root = scene.CreateGameObject("Joystick");
        Engine::UI::RectTransform::Require(root).SetSizeDelta({1080.0f, 1920.0f});
        popup = &root.AddComponent<PlayerInputPopup>();
        Engine::GameObject& base = scene.CreateGameObject("Ring", &root.GetTransform());
        Engine::GameObject& knob = scene.CreateGameObject("Knob", &base.GetTransform());
        const GraphicInput ring{&Engine::UI::RectTransform::Require(base),
                                &base.AddComponent<Engine::UI::Graphic>()};
        const GraphicInput cursor{&Engine::UI::RectTransform::Require(knob),
                                  &knob.AddComponent<Engine::UI::Graphic>()};
        popup->SetGraphics(ring, cursor);
        popup->SetVisualRadius(100.0f);
        popup->Init(root_);
    }

    static PointerEventData At(int pointer, glm::vec2 position) {
        PointerEventData event;
        event.PointerId = pointer;
        event.Position = position;
        return event;
    }
    // One frame: the direction pushed.
    glm::vec2 Frame() {
        // The count is checked before the pull, and the flush leaves nothing behind, so the count
        // of one in the next call covers that refresh alone.
        popup->Refresh(root_);
        const auto& channel = Framework::ChannelBus<Events::UIJoystickInputEvent>::Channel;
        EXPECT_EQ(channel.Events().Count(), 1) << "exactly one event per frame";
        const auto event = Framework::ChannelHelper::Pull(channel);
        Framework::ChannelHelper::Flush(channel);
        return event.Value.Direction;
    }
    bool GraphicsShown() const {
        return popup->BigCircle().Renderer->Enabled() && popup->Cursor().Renderer->Enabled();
    }
    // Not the negation of GraphicsShown: with just one of the two graphics enabled, both helpers
    // return false.
    bool GraphicsHidden() const {
        return !popup->BigCircle().Renderer->Enabled() && !popup->Cursor().Renderer->Enabled();
    }
    glm::vec2 Knob() const { return popup->Cursor().Transform->AnchoredPosition(); }

    Engine::Scene scene;
    NullRoot root_;
    PlayerInputPopup* popup = nullptr;
};

TEST_F(PlayerInputPopupTest, IdleAndATapWithoutMovementPushZeros) {
    EXPECT_TRUE(GraphicsHidden());
    EXPECT_EQ(Frame(), glm::vec2(0.0f));
    popup->OnPointerDown(At(3, {400.0f, 300.0f}));
    EXPECT_TRUE(GraphicsShown());
    // The ring is centred where the finger lands, and later offsets are measured from there.
    EXPECT_EQ(popup->BigCircle().Transform->GetTransform().Position(), glm::vec3(400.0f, 300.0f, 0.0f));
    EXPECT_EQ(Frame(), glm::vec2(0.0f));
    popup->OnPointerUp(At(3, {400.0f, 300.0f}));
    EXPECT_EQ(Frame(), glm::vec2(0.0f));
    EXPECT_TRUE(GraphicsHidden());
}

TEST_F(PlayerInputPopupTest, DragBeyondTheRadiusPushesAUnitVectorAndLiftingEndsIt) {
    popup->OnPointerDown(At(3, {400.0f, 300.0f}));
    // The offset is (0, 200) against a radius of 100, so the length is cut to 1 and the knob stops
    // at 100.
    popup->OnDrag(At(3, {400.0f, 500.0f}));  // twice the radius, straight up
    EXPECT_EQ(Frame(), glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(Knob(), glm::vec2(0.0f, 100.0f));

    // The offset (30, 40) has length 50; 50 / 100 gives half strength, and 0.5 * (0.6, 0.8) is
    // (0.3, 0.4).
    popup->OnDrag(At(3, {430.0f, 340.0f}));  // inside the circle: 50 px at (0.6, 0.8)
    const glm::vec2 half = Frame();
    EXPECT_NEAR(half.x, 0.3f, 1e-6f);
    EXPECT_NEAR(half.y, 0.4f, 1e-6f);

    popup->OnPointerUp(At(3, {430.0f, 340.0f}));
    EXPECT_EQ(Frame(), glm::vec2(0.0f));
    EXPECT_EQ(Knob(), glm::vec2(0.0f));
    EXPECT_TRUE(GraphicsHidden());
}

TEST_F(PlayerInputPopupTest, ASecondFingerNeverTakesOverAndOnlySuspendsTheDirection) {
    popup->OnPointerDown(At(1, {400.0f, 300.0f}));
    popup->OnDrag(At(1, {500.0f, 300.0f}));
    EXPECT_EQ(Frame(), glm::vec2(1.0f, 0.0f));

    popup->OnPointerDown(At(2, {900.0f, 900.0f}));  // ignored
    EXPECT_EQ(popup->BigCircle().Transform->GetTransform().Position(), glm::vec3(400.0f, 300.0f, 0.0f));
    EXPECT_EQ(Frame(), glm::vec2(1.0f, 0.0f));

    // The second finger's drag zeroes the direction without moving the ring; the first finger's
    // next drag restores it, here (0, -50) / 100.
    popup->OnDrag(At(2, {950.0f, 900.0f}));
    EXPECT_EQ(Frame(), glm::vec2(0.0f));
    popup->OnDrag(At(1, {400.0f, 250.0f}));
    EXPECT_EQ(Frame(), glm::vec2(0.0f, -0.5f));

    // Lifting the second finger zeroes the direction again but leaves the joystick open, since the
    // first finger still holds it.
    popup->OnPointerUp(At(2, {950.0f, 900.0f}));
    EXPECT_EQ(Frame(), glm::vec2(0.0f)) << "suspended until the first finger moves again";
    EXPECT_TRUE(GraphicsShown());
    popup->OnDrag(At(1, {400.0f, 200.0f}));
    EXPECT_EQ(Frame(), glm::vec2(0.0f, -1.0f));

    // Sliding off the overlay (over a button drawn above it) keeps steering; only the lift ends it.
    popup->OnPointerExit(At(1, {400.0f, 200.0f}));
    EXPECT_EQ(Frame(), glm::vec2(0.0f, -1.0f));
    EXPECT_TRUE(GraphicsShown());
    popup->OnPointerUp(At(1, {400.0f, 200.0f}));
    popup->OnPointerExit(At(1, {400.0f, 200.0f}));  // the event system's exit after a release
    EXPECT_EQ(Frame(), glm::vec2(0.0f));
    EXPECT_TRUE(GraphicsHidden());
}

TEST_F(PlayerInputPopupTest, TheRadiusKeepsItsShareOfAScaledScreen) {
    // A 360 x 640 screen shows the 1080 x 1920 layout at a third of its size.
    popup->GetTransform().SetLocalScale(glm::vec3(1.0f / 3.0f));
    popup->OnPointerDown(At(1, {100.0f, 100.0f}));
    // At a third of the scale the radius of 100 units covers 33.3 pixels, so this drag is exactly
    // full deflection.
    popup->OnDrag(At(1, {100.0f + 100.0f / 3.0f, 100.0f}));
    const glm::vec2 direction = Frame();
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(Knob().x, 100.0f, 1e-3f) << "the knob sits on the rim in its own layout units";
}

}  // namespace
}  // namespace Tessel::Pellow::UI
