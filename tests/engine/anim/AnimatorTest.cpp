/*
 * Builds a small figure of named parts with an Animator on its root, sets parameters by hashed id,
 * steps the scene at 60 frames a second and measures the part transforms that result. Two measures
 * turn rotations into numbers: Pitch works in the parent's space, in degrees, and Forwardness
 * works in world space relative to the figure. Most checks first run enough frames for the pose to
 * blend in, since values taken right after a parameter change are still on their way.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {
namespace {

const int Velocity = Animator::StringToHash("Velocity");
const int Interact = Animator::StringToHash("Interact");
const int FlameOn = Animator::StringToHash("FlameOn");

// A figure as the prefab builds it: body with head, arms and weapon root; legs under the root.
GameObject& MakeFigure(Scene& scene, bool asTemplate = false) {
    // Positions are local to the parent, so the head sits at 0.8 + 0.6 = 1.4 above the root. The
    // same lambda builds live objects and templates, which keeps both figures identical.
    auto make = [&](const char* name, Transform* parent, glm::vec3 at) -> GameObject& {
        GameObject& go =
            asTemplate ? scene.CreateTemplate(name, parent) : scene.CreateGameObject(name, parent);
        go.GetTransform().SetLocalPosition(at);
        return go;
    };
    GameObject& root = make("Figure", nullptr, {0, 0, 0});
    GameObject& body = make("Body", &root.GetTransform(), {0, 0.8f, 0});
    make("Head", &body.GetTransform(), {0, 0.6f, 0});
    make("ArmL", &body.GetTransform(), {-0.3f, 0.45f, 0});
    make("ArmR", &body.GetTransform(), {0.3f, 0.45f, 0});
    make("WeaponRoot", &body.GetTransform(), {0.2f, 0.3f, 0.2f});
    make("LegL", &root.GetTransform(), {-0.12f, 0.8f, 0});
    make("LegR", &root.GetTransform(), {0.12f, 0.8f, 0});
    root.AddComponent<Animator>();
    return root;
}

void RunFrames(Scene& scene, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Time moves first so that the update sees the new step; 60 frames make one second.
        Time::Advance(1.f / 60.f);
        scene.Update();
    }
}

// Signed pitch of a part from its rest pose (rest rotations are identity here), in degrees.
float Pitch(const Transform& t) {
    // Turns the rest direction, straight down, by the part's rotation and takes its angle in the
    // YZ plane. A limb swung 30 degrees toward +Z reads -30, one swung back reads 30.
    const glm::vec3 down = t.LocalRotation() * glm::vec3(0, -1, 0);
    return glm::degrees(std::atan2(-down.z, -down.y));
}

// How far a hanging limb points along the figure's forward axis: 0 hanging, 1 level forward.
float Forwardness(const Transform& limb, const Transform& figure) {
    // The dot product is the sine of the angle raised from hanging: 30 degrees gives 0.5.
    return glm::dot(limb.Rotation() * glm::vec3(0, -1, 0), figure.Forward());
}

TEST(Animator, ParametersAreSetAndReadByIdAndUnknownIdsAreIgnored) {
    Scene scene;
    Animator& a = *MakeFigure(scene).GetComponent<Animator>();
    EXPECT_TRUE(a.HasParameter(Velocity));
    EXPECT_TRUE(a.HasParameter(Interact));
    EXPECT_TRUE(a.HasParameter(FlameOn));
    EXPECT_NE(Velocity, Interact);
    EXPECT_NE(Interact, FlameOn);

    a.SetFloat(Velocity, 0.75f);
    a.SetBool(FlameOn, true);
    EXPECT_FLOAT_EQ(a.GetFloat(Velocity), 0.75f);
    EXPECT_TRUE(a.GetBool(FlameOn));
    EXPECT_FALSE(a.GetBool(Interact));

    // An id the animator does not know reads as 0 or false, and setting it must not create it,
    // which the second HasParameter check confirms.
    const int unknown = Animator::StringToHash("Jump");
    EXPECT_FALSE(a.HasParameter(unknown));
    a.SetFloat(unknown, 3.f);
    a.SetBool(unknown, true);
    EXPECT_EQ(a.GetFloat(unknown), 0.f);
    EXPECT_FALSE(a.GetBool(unknown));
    EXPECT_FALSE(a.HasParameter(unknown));
    // The wrong type for a known id is ignored too.
    a.SetBool(Velocity, false);
    // Writing zero and false through the wrong setters would show if either got through, because
    // the stored values are 0.75 and true.
    a.SetFloat(FlameOn, 0.f);
    EXPECT_FLOAT_EQ(a.GetFloat(Velocity), 0.75f);
    EXPECT_TRUE(a.GetBool(FlameOn));
    RunFrames(scene, 3);  // and posing with them is fine
}

TEST(Animator, LegSwingGrowsWithVelocityAndIdleOnlyBreathes) {
    struct Sample {
        float MaxLeg = 0.f;
        float MinLeftTimesRight = 0.f;
        float BodyRange = 0.f;
    };
    // Each velocity gets its own scene, so no blend or phase carries over from the sample before.
    // Two seconds settle the pose, then four seconds are measured.
    const auto sample = [](float velocity) {
        Scene scene;
        GameObject& figure = MakeFigure(scene);
        figure.GetComponent<Animator>()->SetFloat(Velocity, velocity);
        RunFrames(scene, 120);  // let the blend settle
        Transform& legL = *figure.GetTransform().Find("LegL");
        Transform& legR = *figure.GetTransform().Find("LegR");
        Transform& body = *figure.GetTransform().Find("Body");
        Sample s;
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 240; ++i) {
            RunFrames(scene, 1);
            s.MaxLeg = std::max({s.MaxLeg, std::abs(Pitch(legL)), std::abs(Pitch(legR))});
            s.MinLeftTimesRight = std::min(s.MinLeftTimesRight, Pitch(legL) * Pitch(legR));
            // Legs on opposite sides of rest give a negative product, such as 10 times -10. The
            // small allowance covers rounding as both pass through zero.
            EXPECT_LE(Pitch(legL) * Pitch(legR), 1e-3f) << "legs swing in opposition";
            lo = std::min(lo, body.LocalPosition().y);
            hi = std::max(hi, body.LocalPosition().y);
        }
        s.BodyRange = hi - lo;
        return s;
    };
    const Sample idle = sample(0.f), walk = sample(0.3f), run = sample(1.f);
    EXPECT_LT(idle.MaxLeg, 0.5f);
    EXPECT_GT(walk.MaxLeg, 5.f);
    EXPECT_GT(run.MaxLeg, walk.MaxLeg + 10.f);
    // At full velocity the blend is complete, so the peak should reach the default LegSwing;
    // sampling once a frame can miss the exact top, hence the margin.
    EXPECT_NEAR(run.MaxLeg, RigSettings{}.LegSwing, 2.f);
    // Idle: the body rises and falls with the breath, by a little.
    EXPECT_GT(idle.BodyRange, 0.5f * RigSettings{}.BreathHeight);
    // BodyRange is the full distance from lowest to highest, not the offset from rest.
    EXPECT_LT(idle.BodyRange, 3.f * RigSettings{}.BreathHeight);
    // Running bobs the body more than breathing does.
    EXPECT_GT(run.BodyRange, idle.BodyRange);
}

TEST(Animator, FlameOnRaisesTheArmsTowardTheAimSmoothlyAndBack) {
    Scene scene;
    GameObject& figure = MakeFigure(scene);
    // Turned a quarter, the figure faces +X instead of +Z. Arms raised along a fixed world axis
    // would then score about 0, so the test shows that the pose follows the figure.
    figure.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    Animator& a = *figure.GetComponent<Animator>();
    Transform& armL = *figure.GetTransform().Find("Body/ArmL");
    Transform& armR = *figure.GetTransform().Find("Body/ArmR");
    RunFrames(scene, 30);
    EXPECT_LT(std::abs(Forwardness(armR, figure.GetTransform())), 0.1f);

    a.SetBool(FlameOn, true);
    RunFrames(scene, 1);
    const float firstFrame = Forwardness(armR, figure.GetTransform());
    EXPECT_GT(firstFrame, 0.02f);
    EXPECT_LT(firstFrame, 0.5f) << "the pose eases in, it does not snap";
    RunFrames(scene, 60);
    // 0.95 puts the arm within about 18 degrees of level.
    EXPECT_GT(Forwardness(armR, figure.GetTransform()), 0.95f);
    EXPECT_GT(Forwardness(armL, figure.GetTransform()), 0.95f);

    // Aiming wins over running: the arms stay up while the legs swing.
    a.SetFloat(Velocity, 1.f);
    RunFrames(scene, 60);
    for (int i = 0; i < 60; ++i) {
        RunFrames(scene, 1);
        // Checked on each frame because an arm that swung with the run could still be up at the
        // moment of a single check.
        ASSERT_GT(Forwardness(armR, figure.GetTransform()), 0.9f);
    }

    // Both parameters are cleared, otherwise the arm swing of the run could keep the last value
    // away from rest.
    a.SetBool(FlameOn, false);
    a.SetFloat(Velocity, 0.f);
    RunFrames(scene, 90);
    EXPECT_LT(std::abs(Forwardness(armR, figure.GetTransform())), 0.1f);
}

TEST(Animator, InteractReachesForwardAndLooksDown) {
    Scene scene;
    GameObject& figure = MakeFigure(scene);
    Animator& a = *figure.GetComponent<Animator>();
    a.SetBool(Interact, true);
    RunFrames(scene, 90);
    // The bounds below mean roughly 24 to 72 degrees up from hanging, which sets this reach apart
    // from the level arms of FlameOn.
    const float reach = Forwardness(*figure.GetTransform().Find("Body/ArmR"), figure.GetTransform());
    EXPECT_GT(reach, 0.4f);
    EXPECT_LT(reach, 0.95f);
    // The head's forward axis tips down.
    EXPECT_LT((figure.GetTransform().Find("Body/Head")->Rotation() * glm::vec3(0, 0, 1)).y, -0.15f);
}

TEST(Animator, ACopyOfATemplatePosesItsOwnParts) {
    Scene scene;
    GameObject& model = MakeFigure(scene, /*asTemplate=*/true);
    GameObject& copy = scene.Instantiate(model);
    copy.GetComponent<Animator>()->SetFloat(Velocity, 1.f);
    float maxLeg = 0.f;
    for (int i = 0; i < 60; ++i) {
        RunFrames(scene, 1);
        // The maximum over a second is kept because the swing passes through zero, where a single
        // sample could look like a leg at rest.
        maxLeg = std::max(maxLeg, std::abs(Pitch(*copy.GetTransform().Find("LegL"))));
    }
    EXPECT_GT(maxLeg, 20.f);
    // Exact equality with the identity rotation is meant: an Animator still bound to the
    // template's parts after copying would have turned this leg.
    EXPECT_EQ(model.GetTransform().Find("LegL")->LocalRotation(), glm::quat(1, 0, 0, 0));
}

}  // namespace
}  // namespace Engine
