/*
 * Drives particle systems by hand, in fixed time steps and without a window, and compares their
 * particles, emission state and mesh with values worked out beforehand. A test takes a quiet
 * system from the fixture, sets just what it needs and calls Play; particles first appear in the
 * Simulate step that follows, so nothing is checked between the two. Random start values are
 * pinned by giving equal minimum and maximum, or checked as ranges. Lifetimes are chosen against
 * the simulated time, so that a particle count means either what was emitted or what has survived.
 */
#include "engine/fx/ParticleSystem.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/gfx/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {
namespace {

constexpr float ParticleFrame = 1.f / 60.f;

class ParticleSystemTest : public ::testing::Test {
protected:
    // The system starts silent: rate 0, no loop and a duration of 1 s, so what is emitted comes
    // from the bursts or rate a test sets itself. Repeated calls in one test add further systems
    // to the same scene.
    ParticleSystem& Make(const char* name = "Effect", Transform* parent = nullptr) {
        ParticleSystem& ps = scene.CreateGameObject(name, parent).AddComponent<ParticleSystem>();
        ps.SetRateOverTime(0.f);
        ps.SetLooping(false);
        ps.SetDuration(1.f);
        return ps;
    }
    // The 1e-6 margin keeps a sum that rounds to just under the goal from costing an extra step. A
    // step that does not divide the time overshoots: 1 s in steps of 0.013 takes 77 steps, 1.001
    // s. The step must be above zero or the loop never ends.
    static void Run(ParticleSystem& ps, float seconds, float step = ParticleFrame) {
        for (float t = 0.f; t < seconds - 1e-6f; t += step)
            ps.Simulate(step);
    }
    Scene scene;
};

TEST_F(ParticleSystemTest, ABurstOfNGivesNParticlesThatAllDieAfterTheirLifetime) {
    ParticleSystem& ps = Make();
    ps.SetBursts({{.Time = 0.f, .Count = 25}});
    ps.SetStartLifetime(0.5f, 1.f);
    ps.Play();
    ps.Simulate(ParticleFrame);
    EXPECT_EQ(ps.ParticleCount(), 25);
    for (int i = 0; i < ps.ParticleCount(); ++i) {
        EXPECT_GE(ps.GetParticle(i).Lifetime, 0.5f);
        EXPECT_LE(ps.GetParticle(i).Lifetime, 1.f);
    }
    // With the first step this makes about 0.467 s, still short of the 0.5 s minimum lifetime.
    Run(ps, 0.45f);
    EXPECT_EQ(ps.ParticleCount(), 25) << "nobody dies before the shortest lifetime";
    // The total is now about 1.067 s, past both the longest lifetime and the 1 s duration, so both
    // the particles and the emission must have ended.
    Run(ps, 0.6f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsEmitting()) << "a one-shot system stops at the end of its duration";
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleSystemTest, CapacityIsFixedAndExtraParticlesAreDropped) {
    ParticleSystem& ps = Make();
    ps.SetMaxParticles(100);
    ps.SetBursts({{.Time = 0.f, .Count = 300}});
    // Read after the capacity is set and before a particle exists; the address is compared again
    // once the burst has overfilled the system, 300 asked for against room for 100.
    const ParticleSystem::Particle* storage = &ps.GetParticle(0);
    ps.Play();
    Run(ps, 0.5f);
    EXPECT_EQ(ps.ParticleCount(), 100);
    EXPECT_EQ(ps.Capacity(), 100);
    EXPECT_EQ(&ps.GetParticle(0), storage) << "no reallocation while playing";
}

TEST_F(ParticleSystemTest, RateOverTimeEmitsTheExpectedCountOverASecond) {
    struct Case {
        float Rate;
        float Step;
        int Tolerance;
    };
    // At 1/60 s a rate of 100 is 1.67 particles a step and a rate of 5 only 0.083, so the fraction
    // has to carry over between steps; cut off each time, they would give 60 and 0. The uneven or
    // coarse steps may land one particle off.
    const Case cases[] = {{20.f, ParticleFrame, 0},
                          {5.f, ParticleFrame, 0},
                          {100.f, ParticleFrame, 0},
                          {20.f, 0.013f, 1},
                          {50.f, 0.1f, 1}};
    for (const Case& c : cases) {
        ParticleSystem& ps = Make();
        ps.SetDuration(5.f);
        ps.SetLooping(true);
        ps.SetRateOverTime(c.Rate);
        // A lifetime of 10 s outlasts the 1 s run, so the live count equals the number emitted.
        ps.SetStartLifetime(10.f, 10.f);
        ps.Play();
        Run(ps, 1.f, c.Step);
        EXPECT_NEAR(ps.ParticleCount(), c.Rate, c.Tolerance) << "rate " << c.Rate << " step " << c.Step;
    }
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndPlayStartsANewCycle) {
    ParticleSystem& ps = Make();
    ps.SetDuration(10.f);
    ps.SetRateOverTime(30.f);
    ps.SetStartLifetime(5.f, 5.f);
    ps.Play();
    Run(ps, 0.5f);
    const int before = ps.ParticleCount();
    EXPECT_NEAR(before, 15, 1);
    ps.Play();  // already emitting: nothing changes
    EXPECT_NEAR(ps.CycleTime(), 0.5f, 1e-3f);

    ps.Stop();
    EXPECT_FALSE(ps.IsEmitting());
    Run(ps, 1.f);
    // The particles live 5 s and the oldest is 1.5 s old here, so a changed count could only come
    // from emission.
    EXPECT_EQ(ps.ParticleCount(), before) << "stopped: no new particles, the live ones go on";
    EXPECT_TRUE(ps.IsAlive());

    ps.Play();
    EXPECT_EQ(ps.CycleTime(), 0.f);
    Run(ps, 0.5f);
    EXPECT_NEAR(ps.ParticleCount(), before + 15, 1);
    ps.Stop(true, /*clear=*/true);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystemsUnlessAskedNotTo) {
    ParticleSystem& root = Make("Teleport");
    ParticleSystem& child = Make("Sparks", &root.GetTransform());
    ParticleSystem& grandchild = Make("Glow", &child.GetTransform());
    root.Play(/*withChildren=*/false);
    EXPECT_TRUE(root.IsEmitting());
    EXPECT_FALSE(child.IsEmitting());
    // The root is emitting already, yet the call must still pass on to the child and, through it,
    // to the grandchild.
    root.Play();
    EXPECT_TRUE(child.IsEmitting());
    EXPECT_TRUE(grandchild.IsEmitting());
    root.Stop(/*withChildren=*/false);
    EXPECT_FALSE(root.IsEmitting());
    EXPECT_TRUE(child.IsEmitting());
    // Likewise a root that has already stopped still hands the stop down.
    root.Stop();
    EXPECT_FALSE(grandchild.IsEmitting());
}

TEST_F(ParticleSystemTest, ShapesPlaceAndAimParticlesAsAuthored) {
    constexpr float Radius = 2.f, Angle = 30.f;
    for (ParticleShape shape : {ParticleShape::Sphere, ParticleShape::Cone, ParticleShape::Circle}) {
        ParticleSystem& ps = Make();
        ps.SetShape(shape, Radius, Angle);
        ps.SetStartSpeed(3.f, 3.f);
        ps.SetBursts({{.Time = 0.f, .Count = 200}});
        ps.Play();
        // At speed 3 this step moves a particle by at most 0.0003, inside the 1e-3 tolerances
        // below, so positions can be checked as birth positions.
        ps.Simulate(1e-4f);  // born, barely moved
        ASSERT_EQ(ps.ParticleCount(), 200);
        for (int i = 0; i < 200; ++i) {
            const ParticleSystem::Particle& p = ps.GetParticle(i);
            SCOPED_TRACE(testing::Message() << "shape " << int(shape) << " particle " << i);
            ASSERT_NEAR(glm::length(p.Velocity), 3.f, 1e-3f);
            const glm::vec3 dir = p.Velocity / 3.f;
            switch (shape) {
                case ParticleShape::Sphere:
                    ASSERT_LE(glm::length(p.Position), Radius + 1e-3f);
                    // Close to the centre the direction of the position is dominated by rounding,
                    // and at zero it cannot be normalised, so the outward check starts at 0.1.
                    if (glm::length(p.Position) > 0.1f) {
                        ASSERT_GT(glm::dot(glm::normalize(p.Position), dir), 0.999f);  // outward
                    }
                    break;
                // Cone particles start on a disc in the z = 0 plane and head within 30 degrees of
                // +z, which means a z component of at least cos 30, about 0.866.
                case ParticleShape::Cone:
                    ASSERT_NEAR(p.Position.z, 0.f, 1e-3f);
                    ASSERT_LE(glm::length(glm::vec2(p.Position)), Radius + 1e-3f);
                    ASSERT_GE(dir.z, std::cos(glm::radians(Angle)) - 1e-4f);
                    break;
                // Circle particles start on the rim, not inside it, in the y = 0 plane, and move
                // straight outward within that plane.
                case ParticleShape::Circle:
                    ASSERT_NEAR(p.Position.y, 0.f, 1e-3f);
                    ASSERT_NEAR(glm::length(p.Position), Radius, 1e-3f);
                    ASSERT_NEAR(dir.y, 0.f, 1e-4f);
                    ASSERT_GT(glm::dot(glm::normalize(p.Position), dir), 0.999f);
                    break;
            }
        }
    }
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitterAndLocalOnesFollowIt) {
    for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
        ParticleSystem& ps = Make();
        ps.SetSimulationSpace(space);
        // Radius 0 and speed 0 put the particle on the emitter and leave it there, so a change in
        // its world x can only come from moving the emitter.
        ps.SetShape(ParticleShape::Sphere, 0.f);
        ps.SetStartSpeed(0.f, 0.f);
        ps.SetBursts({{.Time = 0.f, .Count = 1}});
        ps.GetTransform().SetPosition({5, 0, 0});
        ps.Play();
        ps.Simulate(ParticleFrame);
        ps.GetTransform().SetPosition({9, 0, 0});
        ps.Simulate(ParticleFrame);
        // Positions are stored in the simulation space. The system's own matrix must therefore
        // leave a world-space particle at 5, where it was born, and carry a local one along to 9.
        const glm::vec3 world = glm::vec3(ps.LocalToWorld() * glm::vec4(ps.GetParticle(0).Position, 1.f));
        EXPECT_NEAR(world.x, space == ParticleSpace::World ? 5.f : 9.f, 1e-4f) << int(space);
    }
}

TEST_F(ParticleSystemTest, GravityAndOverLifeCurvesShapeEachParticle) {
    ParticleSystem& ps = Make();
    ps.SetShape(ParticleShape::Sphere, 0.f);
    ps.SetStartSpeed(0.f, 0.f);
    ps.SetStartSize(2.f, 2.f);
    ps.SetStartLifetime(2.f, 2.f);
    ps.SetStartColor({1, 0.5f, 0, 1}, {1, 0.5f, 0, 1});
    ps.SetGravityModifier(0.5f);
    ps.SetSizeOverLifetime({{0.f, 1.f}, {1.f, 0.f}});
    ps.SetColorOverLifetime({{0.f, {1, 1, 1, 1}}, {0.5f, {1, 1, 1, 0.5f}}, {1.f, {1, 1, 1, 0}}});
    // Turning the emitter does not turn gravity.
    ps.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
    ps.SetBursts({{.Time = 0.f, .Count = 1}});
    ps.Play();
    ps.Simulate(0.01f);  // born at the end of this step
    Run(ps, 1.f, 0.01f);
    const ParticleSystem::Particle& p = ps.GetParticle(0);
    // The velocity is held in the space of the turned emitter, so it is rotated back to world
    // space before the fall along y is checked.
    const glm::vec3 worldVelocity = ps.GetTransform().TransformDirection(p.Velocity);
    EXPECT_NEAR(worldVelocity.y, -0.5f * ParticleSystem::Gravity * 1.f, 1e-3f);
    EXPECT_NEAR(worldVelocity.x, 0.f, 1e-4f);
    // One second of a 2 s lifetime puts both curves at 0.5: size 2 x 0.5 = 1, alpha 1 x 0.5 and
    // green 0.5 x 1.
    EXPECT_NEAR(p.Age, 1.f, 1e-3f);
    EXPECT_NEAR(ps.CurrentSize(p), 1.f, 1e-3f);  // half way from 2 x 1 to 2 x 0
    EXPECT_NEAR(ps.CurrentColor(p).a, 0.5f, 1e-3f);
    EXPECT_NEAR(ps.CurrentColor(p).g, 0.5f, 1e-3f);  // start colour times the gradient
}

TEST_F(ParticleSystemTest, LoopingRepeatsBurstsEveryCycle) {
    ParticleSystem& ps = Make();
    ps.SetLooping(true);
    ps.SetDuration(0.5f);
    ps.SetStartLifetime(10.f, 10.f);
    // A cycle emits 3 at its start, then 2 at 0.2 s and 2 at 0.3 s, 7 in all. The last of the four
    // cycles starts at 1.5 s and has its final burst at 1.8 s, before the run ends at 1.9 s.
    ps.SetBursts({{.Time = 0.f, .Count = 3}, {.Time = 0.2f, .Count = 2, .Cycles = 2, .Interval = 0.1f}});
    ps.Play();
    Run(ps, 1.9f);  // four cycles, the last one past its bursts
    EXPECT_EQ(ps.ParticleCount(), 4 * (3 + 2 * 2));
    EXPECT_TRUE(ps.IsEmitting());
}

TEST_F(ParticleSystemTest, TheMeshHoldsOneBillboardPerLiveParticle) {
    ParticleSystem& ps = Make();
    ps.SetBursts({{.Time = 0.f, .Count = 7}});
    ps.SetStartSize(0.5f, 0.5f);
    EXPECT_FALSE(ps.IsRenderable()) << "nothing to draw yet";
    ps.Play();
    ps.Simulate(ParticleFrame);
    const Gfx::Mesh* mesh = Gfx::Mesh::Get(ps.GetMesh());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSubMesh(0).IndexCount, 7 * 6);
    EXPECT_TRUE(mesh->IsDynamic());
    // The four vertices of a billboard share the particle's centre as their position; the corner
    // offsets are not part of it.
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(mesh->Position(i * 4 + c), ps.GetParticle(i).Position);
    // Since the positions hold centres only, the bounds have to be widened by half the size, 0.25,
    // to enclose the visible squares.
    const Gfx::Bounds b = mesh->GetBounds();
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(glm::all(glm::lessThanEqual(b.Min(), ps.GetParticle(i).Position - 0.25f + 1e-4f)));
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(b.Max(), ps.GetParticle(i).Position + 0.25f - 1e-4f)));
    }
    EXPECT_TRUE(ps.IsRenderable());
    ps.GetGameObject().SetActive(false);
    EXPECT_FALSE(ps.IsRenderable());
}

}  // namespace
}  // namespace Engine
