#include "engine/fx/FluidFlame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Time.h"
#include "engine/fx/FluidEmitter.h"
#include "engine/gfx/Texture.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {
namespace {

constexpr float Frame = 1.f / 60.f;

// Every cell of the four fields, row by row: density, temperature, velocity x and y.
std::vector<float> Cells(const FluidGrid& g) {
    std::vector<float> cells;
    for (const FluidFieldView f :
         {g.DensityField(), g.TemperatureField(), g.VelocityXField(), g.VelocityYField()})
        for (int y = 0; y < f.Height; ++y)
            cells.insert(cells.end(), f.Row(y), f.Row(y) + f.Width);
    return cells;
}

// A gun-like set-up: the container with one emitter near its bottom, pushing up.
struct FlameRig {
    Scene scene;
    FluidFlame* Flame = nullptr;
    FluidEmitter* Emitter = nullptr;

    FlameRig() {
        GameObject& gun = scene.CreateGameObject("Gun");
        GameObject& container = scene.CreateGameObject("Flame", &gun.GetTransform());
        Flame = &container.AddComponent<FluidFlame>();
        Flame->SetVolume({0.6f, 0.8f}, 1.f);
        GameObject& emitter = scene.CreateGameObject("Emitter", &gun.GetTransform());
        emitter.GetTransform().SetLocalPosition({0.f, -0.3f, 0.f});
        Emitter = &emitter.AddComponent<FluidEmitter>();
    }
    float DensityAroundEmitter() {
        const glm::vec2 c = Flame->WorldToCell(Emitter->GetTransform().Position());
        const FluidGrid& g = Flame->Grid();
        float sum = 0.f;
        for (int y = int(c.y) - 2; y <= int(c.y) + 2; ++y)
            for (int x = int(c.x) - 2; x <= int(c.x) + 2; ++x)
                sum += g.Density(x, y);
        return sum;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Time::Advance(Frame);
            scene.Update();
        }
    }
};

TEST(FluidFlame, AnEmitterInsideTheVolumeMakesDensityNearItWithinAFewSteps) {
    FlameRig rig;
    for (int i = 0; i < 3; ++i)
        rig.Flame->Step(Frame);
    EXPECT_EQ(rig.Flame->SourceCount(), 1);
    EXPECT_GT(rig.DensityAroundEmitter(), 0.1f);
    const FluidGrid& g = rig.Flame->Grid();
    // Far from the emitter (the top corners) there is nothing yet.
    EXPECT_LT(g.Density(0, g.Height() - 1) + g.Density(g.Width() - 1, g.Height() - 1), 1e-6f);
}

TEST(FluidFlame, HotGasRisesFromTheEmitter) {
    FlameRig rig;
    for (int i = 0; i < 60; ++i)
        rig.Flame->Step(Frame);
    const FluidGrid& g = rig.Flame->Grid();
    double mass = 0, weightedY = 0, weightedX = 0;
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) {
            mass += g.Density(x, y);
            weightedY += g.Density(x, y) * y;
            weightedX += g.Density(x, y) * x;
        }
    ASSERT_GT(mass, 1.0);
    const glm::vec2 emitter = rig.Flame->WorldToCell(rig.Emitter->GetTransform().Position());
    EXPECT_GT(weightedY / mass, emitter.y + 8) << "the smoke's centre is well above the emitter";
    EXPECT_NEAR(weightedX / mass, emitter.x, 1.5) << "and stays above it: nothing pushes it sideways";
    EXPECT_GT(g.Velocity(int(emitter.x), int(emitter.y) + 6).y, 1.f);
}

TEST(FluidFlame, MovingTheEmitterOutOfTheVolumeLetsTheFlameDieAway) {
    FlameRig rig;
    for (int i = 0; i < 60; ++i)
        rig.Flame->Step(Frame);
    const float lit = rig.Flame->Grid().TotalDensity();
    ASSERT_GT(lit, 1.f);
    // What the gun does when the fire stops: the emitter goes 100 units up.
    rig.Emitter->GetTransform().SetLocalPosition({0.f, 99.7f, 0.f});
    float previous = lit;
    for (int second = 0; second < 5; ++second) {
        for (int i = 0; i < 60; ++i)
            rig.Flame->Step(Frame);
        const float now = rig.Flame->Grid().TotalDensity();
        EXPECT_EQ(rig.Flame->SourceCount(), 0);
        EXPECT_LT(now, previous) << "second " << second;
        previous = now;
    }
    EXPECT_LT(previous, 0.01f * lit);
    // Behind the volume (outside its depth) counts as outside too.
    rig.Emitter->GetTransform().SetLocalPosition({0.f, -0.3f, 0.8f});
    rig.Flame->Step(Frame);
    EXPECT_EQ(rig.Flame->SourceCount(), 0);
}

TEST(FluidFlame, TheScheduledStepGivesTheSameResultWithAndWithoutWorkers) {
    const auto run = [](int workers) {
        JobScheduler::Init(workers);
        FlameRig rig;
        rig.Frames(40);
        rig.Emitter->GetTransform().SetLocalPosition({0.05f, -0.25f, 0.f});
        rig.Frames(20);
        const FluidGrid& g = rig.Flame->Grid();
        return Cells(g);
    };
    const std::vector<float> inline0 = run(0);
    const std::vector<float> threaded = run(4);
    JobScheduler::Shutdown();
    ASSERT_EQ(inline0.size(), threaded.size());
    EXPECT_TRUE(inline0 == threaded) << "bit-for-bit equal fields";
    float sum = 0.f;
    for (float v : inline0)
        sum += std::abs(v);
    EXPECT_GT(sum, 1.f);

    // The inline step is the same computation as the scheduled one, on a grid small enough to run
    // where it is scheduled and on one large enough to go to a worker.
    JobScheduler::Init(2);
    for (const int size : {32, 128}) {
        FluidGrid a(size * 3 / 4, size), b(size * 3 / 4, size);
        const FluidSource src{.Cell = {size * 0.375f, 4},
                              .Radius = 2.f,
                              .Density = 5.f,
                              .Temperature = 9.f,
                              .Force = {1.f, 3.f}};
        bool queued = false;
        for (int i = 0; i < 10; ++i) {
            a.Step(Frame, {&src, 1}, {});
            const JobHandle h = b.ScheduleStep(Frame, {&src, 1}, {});
            queued = queued || h != JobHandle{};
            h.Complete();
        }
        EXPECT_TRUE(Cells(a) == Cells(b)) << size;
        EXPECT_EQ(queued, size > 32) << "a small step runs where it is scheduled, a large one on a worker";
    }
    JobScheduler::Shutdown();
}

TEST(FluidFlame, ASourceWithANonFiniteValueAddsNothing) {
    // One broken emitter (a degenerate transform, a wild prefab value) must not poison the grid:
    // NaN never fades, so the flame would be lost for good.
    const FluidSource good{
        .Cell = {12, 4}, .Radius = 2.f, .Density = 5.f, .Temperature = 9.f, .Force = {1.f, 3.f}};
    FluidGrid clean(24, 32);
    for (int i = 0; i < 20; ++i)
        clean.Step(Frame, {&good, 1}, {});
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    FluidSource bad[5] = {good, good, good, good, good};
    bad[0].Cell.x = nan;
    bad[1].Radius = nan;
    bad[2].Density = inf;
    bad[3].Force = {inf, 0.f};
    bad[4].Temperature = -inf;
    for (const FluidSource& b : bad) {
        FluidGrid g(24, 32);
        const FluidSource both[] = {b, good};
        for (int i = 0; i < 20; ++i)
            g.Step(Frame, both, {});
        EXPECT_TRUE(Cells(g) == Cells(clean)) << "source " << (&b - bad);
    }
}

TEST(FluidFlame, CopiesTheOrientationOfItsProjectionSource) {
    FlameRig rig;
    GameObject& camera = rig.scene.CreateGameObject("Camera");
    const glm::quat look = glm::angleAxis(glm::radians(50.f), glm::vec3(1, 0, 0)) *
                           glm::angleAxis(glm::radians(20.f), glm::vec3(0, 1, 0));
    camera.GetTransform().SetRotation(look);
    rig.Flame->SetProjectionSource(&camera.GetTransform());
    rig.Frames(1);
    EXPECT_GT(std::abs(glm::dot(rig.Flame->GetTransform().Rotation(), look)), 0.f);
    EXPECT_LT(std::abs(glm::dot(rig.Flame->GetTransform().Rotation(), look)), 0.99f) << "mode off: no copy";
    rig.Flame->SetProjectionMode(FluidProjectionMode::CopySourceOrientation);
    rig.Frames(1);
    EXPECT_NEAR(std::abs(glm::dot(rig.Flame->GetTransform().Rotation(), look)), 1.f, 1e-5f);
    // A destroyed source leaves the last orientation.
    rig.scene.Destroy(&camera);
    rig.Frames(1);
    EXPECT_NEAR(std::abs(glm::dot(rig.Flame->GetTransform().Rotation(), look)), 1.f, 1e-5f);
}

TEST(FluidFlame, FacingAViewerItPlacesEmittersAlongTheLineOfSight) {
    // An emitter nearer the viewer than the quad is drawn where the viewer sees it: pushed out from
    // the quad's centre in proportion to its depth, not dropped straight onto the quad.
    const auto densityCentreX = [](bool facing) {
        FlameRig rig;
        rig.Flame->SetVolume({0.6f, 0.8f}, 2.f);
        GameObject& viewer = rig.scene.CreateGameObject("Viewer");
        viewer.GetTransform().SetPosition({0.f, 0.f, -2.f});
        rig.Flame->SetProjectionSource(&viewer.GetTransform());
        if (facing) rig.Flame->SetProjectionMode(FluidProjectionMode::CopySourceOrientation);
        rig.Emitter->GetTransform().SetLocalPosition({0.1f, -0.15f, -1.f});
        for (int i = 0; i < 4; ++i)
            rig.Flame->Step(Frame);
        const FluidGrid& g = rig.Flame->Grid();
        double mass = 0, x = 0;
        for (int j = 0; j < g.Height(); ++j)
            for (int i = 0; i < g.Width(); ++i) {
                mass += g.Density(i, j);
                x += g.Density(i, j) * i;
            }
        return mass > 0 ? x / mass : -1.0;
    };
    // The rig's grid is 48 cells across 0.6 units.
    const double cellsPerUnit = 48 / 0.6, middle = 23.5;
    EXPECT_NEAR(densityCentreX(false), middle + 0.1 * cellsPerUnit, 0.5) << "straight onto the quad";
    EXPECT_NEAR(densityCentreX(true), middle + 0.2 * cellsPerUnit, 0.5) << "half way to the quad: twice out";
}

TEST(FluidFlame, TheFireRampRunsFromDarkRedToWhiteAndPaintsTheTexture) {
    const glm::vec4 cold = FluidFlame::FireColor(0.f), warm = FluidFlame::FireColor(0.55f),
                    hot = FluidFlame::FireColor(0.8f), white = FluidFlame::FireColor(1.f);
    EXPECT_GT(cold.r, 3 * cold.g);
    EXPECT_LT(cold.r, 0.4f);  // dark red
    EXPECT_GT(warm.r, 0.9f);
    EXPECT_GT(warm.g, 0.3f);
    EXPECT_LT(warm.g, 0.6f);  // orange
    EXPECT_GT(hot.g, 0.8f);
    EXPECT_LT(hot.b, 0.5f);  // yellow
    EXPECT_GT(glm::min(white.r, glm::min(white.g, white.b)), 0.9f);
    float last = -1.f;
    for (float h = 0.f; h <= 1.f; h += 0.05f) {
        const glm::vec4 c = FluidFlame::FireColor(h);
        const float brightness = c.r + c.g + c.b;
        EXPECT_GT(brightness, last) << h;
        last = brightness;
    }
    EXPECT_EQ(FluidFlame::FireColor(std::nanf("")), cold);

    FlameRig rig;
    rig.Frames(30);
    EXPECT_TRUE(rig.Flame->IsRenderable());
    const Gfx::Texture* t = Gfx::Texture::Get(rig.Flame->FlameTexture());
    ASSERT_NE(t, nullptr);
    // The brightest, most opaque texel is near the emitter (image rows run top down).
    const glm::vec2 cell = rig.Flame->WorldToCell(rig.Emitter->GetTransform().Position());
    const int w = t->Width(), h = t->Height();
    const uint8_t* px = &t->Pixels()[(size_t(h - 1 - int(cell.y + 2)) * w + int(cell.x)) * 4];
    EXPECT_GT(px[0], 200);
    EXPECT_GT(px[3], 100);
    EXPECT_EQ(t->Pixels()[3], 0) << "the top-left corner stays clear";
}

TEST(FluidFlame, EveryTexelIsTheRampColourOfItsCellsHeatWithinAByte) {
    // The texture is painted from a table of ramp steps; each texel must still be the ramp's colour
    // for its own cell (rows flipped), scaled by the intensity, with the smoke as alpha.
    FlameRig rig;
    rig.Frames(45);
    const FluidGrid& g = rig.Flame->Grid();
    const Gfx::Texture* t = Gfx::Texture::Get(rig.Flame->FlameTexture());
    ASSERT_NE(t, nullptr);
    // The texture shows the step before the one in flight: take the grid as it was shown.
    rig.Flame->RefreshTexture();
    constexpr float HeatScale = 2.f, Intensity = 1.2f, Opacity = 1.5f;  // the component's defaults
    const auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    int worst = 0, hot = 0;
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) {
            const glm::vec4 c = FluidFlame::FireColor(g.Temperature(x, y) / HeatScale) * Intensity;
            const uint8_t* px = &t->Pixels()[(size_t(g.Height() - 1 - y) * g.Width() + x) * 4];
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(px[k] - byte(c[k])));
            EXPECT_EQ(px[3], byte(g.Density(x, y) * Opacity)) << x << "," << y;
            hot += g.Temperature(x, y) > 0.5f ? 1 : 0;
        }
    EXPECT_LE(worst, 1);
    EXPECT_GT(hot, 20) << "the picture holds a real flame";
}

}  // namespace
}  // namespace Engine
