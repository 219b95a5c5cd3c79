/*
 * Checks the camera shows that run in the FieldObserve phase: the short one over the player, and
 * the fly-over that visits the field, highlights its buildings and returns to the camp framing.
 * Start puts the global state into a chosen setup phase, and repeated Step calls drive the system
 * until it hands control back by setting BattleProgress. The later tests cover what starts the
 * fly-over and what a tap does to a running show. Loops that wait for a phase have a frame cap, so
 * a stuck show fails an assertion instead of hanging.
 */
#include "game/systems/camera/FieldObserveSystem.h"

#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/scene/GameObject.h"
#include "game/events/ForcePlaceCameraEvent.h"
#include "game/events/UIIngameClickEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/view/PointHighlightBase.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::CampFixture;

void ExpectCameraNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(glm::length(actual - expected), 0.0f, tolerance)
        << actual.x << ", " << actual.y << ", " << actual.z;
}

// Places the player at z = 25 and the field at z = 60, so the fly-over has a real distance to
// travel. The Observe and Camp references point into the database of the base fixture's Level,
// which is constructed before them.
struct ObserveFixture : CampFixture {
    const ObserveSettings& Observe = Level.Db->ObserveSettings();
    const CameraSetup& Camp = *Level.Db->CameraSetup().CampSetup;
    FieldObserveSystem System;

    ObserveFixture() {
        MoveTo({2.0f, 0.0f, 25.0f});
        Battle.Field.FieldPosition = {0.0f, 0.0f, 60.0f};
        Level.Camera->FieldOfView = 70.0f;
    }
    // Can be const although it writes: State is a reference member, so the fixture's constness
    // does not reach the object behind it.
    void Start(ObservePhase phase) const {
        State.Phase = GamePhase::FieldObserve;
        State.ObserveState.Phase = phase;
    }
    // Time moves before Refresh, so the system sees a full frame of elapsed time on its first step
    // too.
    void Step() {
        Engine::Time::Advance(FrameTime);
        System.Refresh(State);
    }
    glm::vec3 CameraAt() const { return Level.Camera->GetTransform().Position(); }
    // The distance the camera covers in one frame at its configured speed, used as a tolerance
    // where a move may be observed one step off its end.
    float OneStep() const { return Observe.CameraSpeed * FrameTime; }
    glm::vec3 CampFraming() const { return ThePlayer().Position + Camp.CameraOffset(); }
};

TEST(FieldObserveSystem, TheTinyShowHoldsTheObserveViewThenGlidesToTheCampFraming) {
    ObserveFixture f;
    f.Start(ObservePhase::SetupTinyShow);
    // CameraOffset has four components: the first three are the offset, and w is the field of view
    // checked below. This show looks at the player, not at the field.
    const glm::vec3 observeView = f.ThePlayer().Position + glm::vec3(f.Observe.CameraOffset);

    f.Step();
    EXPECT_EQ(f.State.ObserveState.Phase, ObservePhase::TinyShow);
    float elapsed = 0.0f;
    // Looks one frame ahead so that the last checked step still lies inside the hold. If the hold
    // were 0.11 s, six frames (0.1 s) would be checked, since a seventh would end at about 0.117
    // s.
    while (elapsed + CampFixture::FrameTime < FieldObserveSystem::TinyShowHold) {
        f.Step();
        elapsed += CampFixture::FrameTime;
        ExpectCameraNear(f.CameraAt(), observeView);
        EXPECT_FLOAT_EQ(f.Level.Camera->FieldOfView, f.Observe.CameraOffset.w);
        EXPECT_NEAR(f.Level.Camera->GetTransform().EulerAngles().x, f.Observe.ObserveAngle, 1e-3f);
    }

    int frames = 0;
    // The phase is tested first, so once the show ends frames is not incremented again and holds
    // the exact number of steps taken here.
    while (f.State.Phase == GamePhase::FieldObserve && frames++ < 1000)
        f.Step();
    EXPECT_EQ(f.State.Phase, GamePhase::BattleProgress);
    // Steps of the hold loop above are not counted, so the glide alone has to last at least
    // TinyShowDuration.
    EXPECT_GE(static_cast<float>(frames) * CampFixture::FrameTime, f.Observe.TinyShowDuration);
    ExpectCameraNear(f.State.CameraPosition, f.CampFraming());
    EXPECT_FLOAT_EQ(f.Level.Camera->FieldOfView, f.Camp.RegularFov());
}

TEST(FieldObserveSystem, TheFlyOverHighlightsTheBuildingsAndEndsInPlay) {
    const struct {
        const char* Name;
        int Exchangers;
        int Machines;
        // The phases as read after each step, repeats merged. SetupIn is missing because the first
        // step already leaves it for MoveIn, and HighlightBuildings is skipped when there is
        // nothing to highlight.
        std::vector<ObservePhase> Phases;
    } cases[] = {
        {"exchangers and a machine",
         2,
         1,
         {ObservePhase::MoveIn, ObservePhase::StartHighlightBuildings, ObservePhase::HighlightBuildings,
          ObservePhase::SetupOut, ObservePhase::MoveOut}},
        {"only a machine",
         0,
         1,
         {ObservePhase::MoveIn, ObservePhase::StartHighlightBuildings, ObservePhase::HighlightBuildings,
          ObservePhase::SetupOut, ObservePhase::MoveOut}},
        {"nothing to highlight",
         0,
         0,
         {ObservePhase::MoveIn, ObservePhase::StartHighlightBuildings, ObservePhase::SetupOut,
          ObservePhase::MoveOut}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ObserveFixture f;
        std::vector<glm::vec2> buildings;
        for (int i = 0; i < c.Exchangers; ++i) {
            // Places the exchangers at x = -6 and -2. The vec2 holds world x and world z, so its y
            // becomes the z of the highlight's position below.
            buildings.push_back({-6.0f + 4.0f * static_cast<float>(i), 30.0f});
            f.PlaceExchanger(0, buildings.back());
        }
        // Machines are added after the exchangers because highlights are compared by index, and
        // exchangers come first there.
        for (int i = 0; i < c.Machines; ++i) {
            buildings.push_back({8.0f, 33.0f + static_cast<float>(i)});
            f.Battle.ResourceMachines.Add(ResourceMachine{buildings.back()});
        }
        f.Start(ObservePhase::SetupIn);

        std::vector<ObservePhase> seen;
        bool checkedHighlights = false;
        int frames = 0;
        while (f.State.Phase == GamePhase::FieldObserve && frames++ < 5000) {
            f.Step();
            // This is also read after the step that ends the show, so the observe phase must still
            // be MoveOut then; a reset would add an entry to seen.
            const ObservePhase phase = f.State.ObserveState.Phase;
            if (seen.empty() || seen.back() != phase) seen.push_back(phase);
            if (phase == ObservePhase::StartHighlightBuildings) {
                // The move in ended over the field in the observe view: a move ends on the frame
                // after its last step, where the camera stands.
                ExpectCameraNear(f.State.CameraPosition,
                                 f.Battle.Field.FieldPosition + glm::vec3(f.Observe.CameraOffset),
                                 f.OneStep());
                EXPECT_FLOAT_EQ(f.Level.Camera->FieldOfView, f.Observe.CameraOffset.w);
            }
            // Checked on the first frame of this phase, when the highlights of all buildings must
            // already exist and be active.
            if (phase == ObservePhase::HighlightBuildings && !checkedHighlights) {
                checkedHighlights = true;
                const auto& highlights = f.State.ObserveState.Highlights;
                ASSERT_EQ(highlights.size(), buildings.size());
                for (size_t i = 0; i < buildings.size(); ++i) {
                    ASSERT_TRUE(highlights[i]);
                    EXPECT_TRUE(highlights[i]->GetGameObject().ActiveSelf());
                    ExpectCameraNear(highlights[i]->GetTransform().Position(),
                                     {buildings[i].x, 0.0f, buildings[i].y});
                }
            }
        }
        EXPECT_EQ(f.State.Phase, GamePhase::BattleProgress);
        EXPECT_EQ(seen, c.Phases);
        EXPECT_EQ(checkedHighlights, !buildings.empty());
        // Highlights may stay in the list after the show, but they must be inactive. Empty entries
        // are allowed.
        for (const auto& highlight : f.State.ObserveState.Highlights)
            if (highlight) {
                EXPECT_FALSE(highlight->GetGameObject().ActiveSelf());
            }
        // Handed back at the camp framing, where the follow starts from.
        ExpectCameraNear(f.State.CameraPosition, f.CampFraming(), f.OneStep());
        EXPECT_FLOAT_EQ(f.Level.Camera->FieldOfView, f.Camp.RegularFov());
    }
}

// The fly-over is what a player sees on first stepping into a level's snow, once per level.
TEST(FieldObserveSystem, TheFlyOverStartsOnceWhenALevelsFieldIsFirstEntered) {
    ObserveFixture f;
    // Together with the mask, this puts the entrance edge at z = 40: the player at 39.9 is still
    // outside and at 40.2 is inside.
    f.Battle.CollisionInfo.GridStart = {-0.45f, 0.0f, 40.0f};
    f.Battle.CollisionInfo.GridMask = {0.0f, 0.0f, 1.0f};
    f.State.Phase = GamePhase::BattleProgress;
    const auto playThrough = [&f] {
        int frames = 0;
        while (f.State.Phase == GamePhase::FieldObserve && frames++ < 5000)
            f.Step();
    };

    f.MoveTo({0.0f, 0.0f, 39.9f}, 3.0f);  // on the bridge, short of the entrance edge
    f.Step();
    EXPECT_EQ(f.State.Phase, GamePhase::BattleProgress);

    // A single step has to notice the crossing, switch the phase, run the setup and stop the
    // player, who arrives with a velocity of 3.
    f.MoveTo({0.0f, 0.0f, 40.2f}, 3.0f);
    f.Step();
    EXPECT_EQ(f.State.Phase, GamePhase::FieldObserve);
    EXPECT_EQ(f.State.ObserveState.Phase, ObservePhase::MoveIn) << "set up in the frame it started";
    EXPECT_EQ(f.ThePlayer().Velocity, 0.0f) << "the player stops for it";
    playThrough();
    EXPECT_EQ(f.State.Phase, GamePhase::BattleProgress);

    // Back to the camp and in again: this level's field has been shown.
    f.MoveTo({0.0f, 0.0f, 30.0f});
    f.Step();
    f.MoveTo({0.0f, 0.0f, 45.0f});
    f.Step();
    EXPECT_EQ(f.State.Phase, GamePhase::BattleProgress);

    // The next level's field is new again.
    f.Battle.IslandId += 1;
    f.Step();
    EXPECT_EQ(f.State.Phase, GamePhase::FieldObserve);
}

// A tap ends whichever move runs, at once, and hands the camera back framed for play.
TEST(FieldObserveSystem, ATapSkipsTheShowAndPutsAwayItsHighlights) {
    const ObservePhase skipIn[] = {ObservePhase::MoveIn, ObservePhase::HighlightBuildings,
                                   ObservePhase::MoveOut, ObservePhase::TinyShow};
    for (const ObservePhase phase : skipIn) {
        SCOPED_TRACE(static_cast<int>(phase));
        ObserveFixture f;
        // Without a building the show would skip HighlightBuildings, and the wait for that phase
        // would run into its cap.
        f.PlaceExchanger(0, {-6.0f, 30.0f});
        f.PlaceExchanger(0, {6.0f, 30.0f});
        // TinyShow is reached only from its own setup; the other three phases lie on the path that
        // begins at SetupIn.
        f.Start(phase == ObservePhase::TinyShow ? ObservePhase::SetupTinyShow : ObservePhase::SetupIn);
        int frames = 0;
        while (f.State.ObserveState.Phase != phase && frames++ < 5000)
            f.Step();
        f.Step();  // a frame into the phase
        ASSERT_EQ(f.State.ObserveState.Phase, phase);
        // Proves that the show was still running before the tap, so its end below is the tap's
        // doing.
        ASSERT_EQ(f.State.Phase, GamePhase::FieldObserve);
        // Drops anything queued on the way here, so that the count of 1 below belongs to the tap.
        ChannelBus<Events::ForcePlaceCameraEvent>::Channel.Events().Clear();

        ChannelBus<Events::UIIngameClickEvent>::Channel += Events::UIIngameClickEvent{{100.0f, 200.0f}};
        f.Step();
        EXPECT_EQ(f.State.Phase, GamePhase::BattleProgress);
        EXPECT_FLOAT_EQ(f.Level.Camera->FieldOfView, f.Camp.RegularFov());
        EXPECT_EQ(ChannelBus<Events::ForcePlaceCameraEvent>::Channel.Events().Count(), 1)
            << "the follow camera lands on its framing in its next step";
        for (const auto& highlight : f.State.ObserveState.Highlights)
            if (highlight) {
                EXPECT_FALSE(highlight->GetGameObject().ActiveSelf());
            }
        // The channel is static and not owned by the fixture, so the event is removed before the
        // next case.
        ChannelBus<Events::ForcePlaceCameraEvent>::Channel.Events().Clear();
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
