// Pixel tests of the effects on the offscreen GL device: particle billboards face the camera, and the
// flame quad shows the fire ramp where the emitter feeds it. Frames go to PELLOW_TEST_OUTPUT_DIR/fx/.
#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/fx/EngineShaders.h"
#include "engine/fx/FluidEmitter.h"
#include "engine/fx/FluidFlame.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/engine/text/OffscreenPicture.h"

namespace Engine {
namespace {

class FxRenderTest : public Testing::OffscreenRenderTest {
protected:
    void SetUp() override {
        Testing::OffscreenRenderTest::SetUp();
        EngineShaders::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/shaders");
    }
    void TearDown() override {
        scene.Clear();
        Testing::OffscreenRenderTest::TearDown();
    }
    std::string Folder() const override { return "fx"; }

    Scene scene;
};

TEST_F(FxRenderTest, ParticleBillboardsFaceTheCameraFromAnySide) {
    ParticleSystem& ps = scene.CreateGameObject("Puff").AddComponent<ParticleSystem>();
    ps.SetRateOverTime(0.f);
    ps.SetBursts({{.Time = 0.f, .Count = 1}});
    ps.SetStartSpeed(0.f, 0.f);
    ps.SetShape(ParticleShape::Sphere, 0.f);
    ps.SetStartSize(2.f, 2.f);
    ps.SetStartLifetime(5.f, 5.f);
    ps.SetStartColor({1.f, 0.2f, 0.1f, 1.f}, {1.f, 0.2f, 0.1f, 1.f});
    ps.Play();
    ps.Simulate(1.f / 60.f);

    // From the front, and from the side (looking along -x), where a flat quad would be edge-on.
    const struct {
        glm::vec3 Position;
        glm::vec3 Euler;
        const char* File;
    } views[] = {{{0, 0, -10}, {0, 0, 0}, "particle_front"}, {{10, 0, 0}, {0, -90, 0}, "particle_side"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.File);
        camera.Position = v.Position;
        camera.Rotation = Math::EulerToQuaternion(v.Euler);
        const Testing::Picture p = Draw("RivuzOriro", v.File);
        const glm::vec4 centre = p.At(W / 2, H / 2);
        EXPECT_GT(centre.r, 0.8f);
        EXPECT_LT(centre.g, 0.35f);
        // A round sprite about as wide as it is tall, no wider than the particle.
        const float radiusPx = 1.f / UnitsPerPixel();
        int wide = 0, tall = 0;
        for (int x = 0; x < W; ++x)
            wide += p.Luminance(x, H / 2) > 0.1f;
        for (int y = 0; y < H; ++y)
            tall += p.Luminance(W / 2, y) > 0.1f;
        EXPECT_NEAR(wide, tall, 2);
        EXPECT_GT(wide, radiusPx);
        EXPECT_LE(wide, 2 * radiusPx + 2);
        EXPECT_EQ(p.InkOutside(int(W / 2 - radiusPx - 2), int(H / 2 - radiusPx - 2),
                               int(W / 2 + radiusPx + 2), int(H / 2 + radiusPx + 2), 0.02f),
                  0.f);
    }
}

TEST_F(FxRenderTest, TheFlameGlowsInFireColoursAboveItsEmitter) {
    GameObject& gun = scene.CreateGameObject("Gun");
    FluidFlame& flame = scene.CreateGameObject("Flame", &gun.GetTransform()).AddComponent<FluidFlame>();
    flame.SetVolume({0.6f, 0.8f}, 1.f);
    GameObject& emitter = scene.CreateGameObject("Emitter", &gun.GetTransform());
    emitter.GetTransform().SetLocalPosition({0.f, -0.3f, 0.f});
    emitter.AddComponent<FluidEmitter>();
    for (int i = 0; i < 45; ++i) {
        Time::Advance(1.f / 60.f);
        scene.Update();
    }
    ASSERT_TRUE(flame.IsRenderable());
    camera.Position = {0, 0, -1.5f};
    const Testing::Picture p = Draw("RivuzOriro", "flame");

    const glm::vec2 lo = Screen({-0.3f, -0.4f, 0.f}), hi = Screen({0.3f, 0.4f, 0.f});
    EXPECT_EQ(p.InkOutside(int(lo.x) - 1, int(lo.y) - 1, int(hi.x) + 2, int(hi.y) + 2, 0.02f), 0.f)
        << "nothing outside the quad";
    // Just above the emitter the gas is hottest: near white. Over the whole flame the ramp's reds
    // and oranges win: red over green over blue on average.
    const glm::vec2 core = Screen({0.f, -0.25f, 0.f});
    EXPECT_GT(p.Luminance(int(core.x), int(core.y)), 0.8f);
    glm::vec4 sum(0.f);
    int lit = 0;
    for (int y = int(lo.y); y < int(hi.y); ++y)
        for (int x = int(lo.x); x < int(hi.x); ++x)
            if (p.Luminance(x, y) > 0.05f) {
                sum += p.At(x, y);
                ++lit;
            }
    ASSERT_GT(lit, 100);
    EXPECT_GT(sum.r, 1.2f * sum.g);
    EXPECT_GT(sum.g, 1.2f * sum.b);
    // Beside the flame, inside the quad, it stays dark.
    const glm::vec2 side = Screen({0.27f, -0.3f, 0.f});
    EXPECT_LT(p.Luminance(int(side.x), int(side.y)), 0.1f);
}

}  // namespace
}  // namespace Engine
