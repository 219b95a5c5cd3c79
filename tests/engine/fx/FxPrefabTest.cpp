// The effect, animator and label components as prefab files carry them: registered names, field
// names and enum names.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/assets/Problems.h"
#include "engine/fx/FluidEmitter.h"
#include "engine/fx/FluidFlame.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextMesh.h"

namespace Engine {
namespace {

// Loads one prefab that uses all five component types, instantiates it, and reads the values back
// from the copy through getters or through behaviour such as particle counts. A misspelt name in
// either the JSON or a registration would show up here.
TEST(FxPrefab, EffectsAnimatorAndLabelsReadFromPrefabFiles) {
    // The loader finds component types by their registered names, so registration has to come
    // before LoadFromText.
    ParticleSystem::RegisterComponent();
    FluidFlame::RegisterComponent();
    FluidEmitter::RegisterComponent();
    Animator::RegisterComponent();
    TextMesh::RegisterComponent();
    Scene scene;
    PrefabLoader loader(scene);
    Problems problems;
    const char* text = R"({
      "name": "Gun",
      "components": [{"type": "Animator", "_rig": {"LegSwing": 20},
                      "_parameters": [{"Name": "Velocity", "Type": "Float"}, {"Name": "FlameOn", "Type": "Bool", "DefaultValue": 1}]}],
      "children": [
        {"name": "Sparks", "components": [{"type": "ParticleSystem", "_shape": "Cone", "_angle": 15, "_looping": false,
          "_bursts": [{"Time": 0, "Count": 12}], "_sizeOverLifetime": [{"Time": 0, "Value": 1}, {"Time": 1, "Value": 0}],
          "_simulationSpace": "World", "_additive": true}],
         "children": [{"name": "Smoke", "components": [{"type": "ParticleSystem", "_rateOverTime": 0,
           "_bursts": [{"Time": 0, "Count": 3}]}]}]},
        {"name": "Flame", "components": [{"type": "FluidFlame", "_size": [0.5, 0.9], "_gridWidth": 32,
          "_projectionMode": "CopySourceOrientation", "_settings": {"Buoyancy": 10}}]},
        {"name": "Emitter", "position": [0, -0.3, 0], "components": [{"type": "FluidEmitter", "_radius": 0.1}]},
        {"name": "Label", "components": [{"type": "TextMesh", "_text": "- 25$", "_horizontal": "Left",
          "_vertical": "Bottom", "_maxVisibleCharacters": 2}]}
      ]})";
    GameObject* model = loader.LoadFromText("prefabs/Gun.json", text, problems);
    ASSERT_NE(model, nullptr) << problems.ToString();
    // Checks from here on use the copy; the template stays in memory beside it, which matters for
    // the emitter count below.
    GameObject& gun = scene.Instantiate(*model);

    Animator& animator = *gun.GetComponent<Animator>();
    // The Bool parameter's DefaultValue is written as the number 1 and reads back as true.
    EXPECT_TRUE(animator.GetBool(Animator::StringToHash("FlameOn")));
    EXPECT_FALSE(animator.HasParameter(Animator::StringToHash("Interact")));
    EXPECT_EQ(animator.Settings().LegSwing, 20.f);

    ParticleSystem& sparks =
        *gun.GetTransform().Find("Sparks")->GetGameObject().GetComponent<ParticleSystem>();
    ParticleSystem& smoke =
        *gun.GetTransform().Find("Sparks/Smoke")->GetGameObject().GetComponent<ParticleSystem>();
    sparks.Play();
    // A step of 0.01 s is enough to fire the bursts set at Time 0. Smoke has a rate of zero, so
    // its 3 particles can come only from its burst.
    sparks.Simulate(0.01f);
    smoke.Simulate(0.01f);
    EXPECT_EQ(sparks.ParticleCount(), 12);
    EXPECT_EQ(smoke.ParticleCount(), 3);
    // The size curve falls from 1 to 0 over a particle's life, so a particle this young is still
    // close to its start size: after 0.01 s of a 1 s life the factor would be 0.99.
    EXPECT_NEAR(sparks.CurrentSize(sparks.GetParticle(0)), sparks.GetParticle(0).StartSize, 0.1f);

    FluidFlame& flame = *gun.GetTransform().Find("Flame")->GetGameObject().GetComponent<FluidFlame>();
    EXPECT_EQ(flame.ProjectionMode(), FluidProjectionMode::CopySourceOrientation);
    EXPECT_EQ(flame.Size(), glm::vec2(0.5f, 0.9f));
    EXPECT_EQ(flame.Settings().Buoyancy, 10.f);
    EXPECT_EQ(flame.Grid().Width(), 32);
    // The volume is 0.9 high and centred on the flame, so it reaches down to -0.45; the emitter at
    // -0.3 lies inside and counts as a source.
    flame.Step(1.f / 60.f);
    EXPECT_EQ(flame.SourceCount(), 1);
    // Template and copy both hold a FluidEmitter, so a count of 2 would mean that the template's
    // had become active too.
    EXPECT_EQ(FluidEmitter::Active().size(), 1u) << "the template's emitter is not live";

    TextMesh& label = *gun.GetTransform().Find("Label")->GetGameObject().GetComponent<TextMesh>();
    EXPECT_EQ(label.Text(), "- 25$");
    EXPECT_EQ(label.MaxVisibleCharacters(), 2);

    // A field of the wrong kind is a reported problem, not a silent default.
    Problems bad;
    // "Cube" is not an accepted shape name. The whole prefab is refused, and the problem gives the
    // path to the field: component 0, then _shape.
    EXPECT_EQ(loader.LoadFromText("prefabs/Bad.json",
                                  R"({"components": [{"type": "ParticleSystem", "_shape": "Cube"}]})", bad),
              nullptr);
    EXPECT_TRUE(bad.Contains("/components/0/_shape")) << bad.ToString();
}

}  // namespace
}  // namespace Engine
