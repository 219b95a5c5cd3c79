// The running game drawn through the game's own renderer, offscreen on llvmpipe, with each pipeline
// quality: the camp at the start of play fills the whole screen (sky, ground, buildings) with no
// black band left where nothing drew, and the quality picks the pipeline the configuration names.
// Pictures are saved on failure (always with PELLOW_SAVE_RENDERS=1).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/GameRenderer.h"
#include "app/autoplay/AutoplayRunner.h"
#include "app/autoplay/TouchDriver.h"
#include "engine/assets/AssetRoot.h"
#include "engine/base/Random.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlDevice.h"
#include "engine/input/PointerEvent.h"
#include "engine/input/PointerQueue.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "rendering/ActiveRenderPipeline.h"
#include "tests/rendering/RenderTestSupport.h"

namespace Tessel::Pellow::App {
namespace {

using Rendering::Testing::Picture;

TEST(RenderQualityTest, AutoIsLightOnSmallScreensAndAskedQualitiesStay) {
    struct Case {
        RenderQuality Requested;
        glm::ivec2 Size;
        RenderQuality Expected;
    };
    const Case cases[] = {
        {RenderQuality::Auto, {360, 640}, RenderQuality::Light},
        {RenderQuality::Auto, {640, 360}, RenderQuality::Light},
        {RenderQuality::Auto, {540, 960}, RenderQuality::Full},
        {RenderQuality::Auto, {1920, 1080}, RenderQuality::Full},
        {RenderQuality::Light, {1920, 1080}, RenderQuality::Light},
        {RenderQuality::Full, {360, 640}, RenderQuality::Full},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseRenderQuality(c.Requested, c.Size), c.Expected)
            << ToString(c.Requested) << " at " << c.Size.x << " x " << c.Size.y;
    EXPECT_EQ(ParseRenderQuality("light"), RenderQuality::Light);
    EXPECT_EQ(ParseRenderQuality("full"), RenderQuality::Full);
    EXPECT_EQ(ParseRenderQuality("auto"), RenderQuality::Auto);
    EXPECT_EQ(ParseRenderQuality("ultra"), std::nullopt);
}

#if PELLOW_HAS_GL

// The game started on an offscreen context at a phone-like size, seeded, its start screen up.
class OffscreenGameTest : public ::testing::TestWithParam<RenderQuality> {
protected:
    static constexpr int W = 270, H = 480;

    void StartGame(uint32_t seed) {
        gl = Rendering::Testing::OffscreenGl::Create(W, H, error);
        if (!gl) GTEST_SKIP() << "No offscreen GL context: " << error;
        previousAssets = Engine::AssetRoot::Root();
        ASSERT_TRUE(Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets"));
        Engine::EngineShaders::SetRoot(Rendering::Testing::ShaderRoot());
        Engine::Gfx::Camera::SetScreenSize({W, H});
        Engine::Random::InitState(seed);
        Engine::SeedGuids(seed);
        Engine::Problems problems;
        ASSERT_TRUE(game.Load(problems)) << problems.ToString();
        events.Install();
        game.Start();
        host.Run(1);
    }
    void TearDown() override {
        if (!gl) return;
        renderer.Shutdown();
        Engine::PointerQueue::Clear();
        events.Uninstall();
        game.Stop();
        scene.Clear();
        if (!previousAssets.empty()) Engine::AssetRoot::SetRoot(previousAssets);
    }

    std::unique_ptr<Rendering::Testing::OffscreenGl> gl;
    std::string error;
    std::filesystem::path previousAssets;
    Engine::Scene scene;
    Engine::UI::EventSystem events;
    GameBootstrap game{scene};
    Engine::HeadlessHost host{scene};
    GameRenderer renderer;
};

class GameFrameRenderTest : public OffscreenGameTest {
protected:
    void SetUp() override {
        StartGame(3);
        if (IsSkipped() || HasFatalFailure()) return;
        // The opening screen holds the game until a touch anywhere, as a player gives it.
        TouchDriver::TapAt({W * 0.5f, H * 0.5f}, 1);
        // The level's opening camera show ends by itself; the pictures are of the play camera.
        for (int i = 0; i < 3000 && game.State()->Phase != GamePhase::BattleProgress; ++i)
            host.RunFrame();
        host.Run(30);
    }
    void TearDown() override {
        if (!gl) return;
        const std::string name = std::string("GameFrame") + ToString(GetParam());
        if (HasFailure() || std::getenv("PELLOW_SAVE_RENDERS")) picture.Save(name);
        OffscreenGameTest::TearDown();
    }

    Picture picture;
};

TEST_P(GameFrameRenderTest, TheCampFillsTheScreenWithoutABlackBand) {
    Engine::Problems problems;
    ASSERT_TRUE(renderer.Init(game, {W, H}, problems, GetParam())) << problems.ToString();
    EXPECT_EQ(renderer.Quality(), GetParam());
    const auto& camera = game.Configuration()->CameraSetup();
    ASSERT_NE(Rendering::ActiveRenderPipeline::Asset(), nullptr);
    EXPECT_NE(camera.RenderPipeline.Path, camera.LightRenderPipeline.Path);

    // The play camera looks down on the camp; raised to the horizon it also shows the sky over the
    // field, which is where a missing sky leaves the screen black.
    Engine::Gfx::Camera* camera3d = game.State()->Camera().Get();
    ASSERT_NE(camera3d, nullptr);
    for (const bool horizon : {false, true}) {
        SCOPED_TRACE(horizon ? "looking at the horizon" : "play camera");
        if (horizon) {
            const glm::vec3 at = camera3d->GetTransform().Position();
            camera3d->GetTransform().SetPositionAndRotation(at,
                                                            Engine::Math::EulerToQuaternion({4.f, 0.f, 0.f}));
        }
        // Two frames: the first one also builds the pipeline and the GPU copies of the level.
        renderer.Render({W, H});
        renderer.Render({W, H});
        picture = {W, H, {}};
        ASSERT_TRUE(renderer.Device()->ReadPixels({}, {0, 0, W, H}, picture.Rgba));

        // Rows in bands of 12: none may be mostly near-black (an undrawn background stays black).
        constexpr int Band = 12;
        for (int y0 = 0; y0 + Band <= H; y0 += Band) {
            int dark = 0, total = 0;
            for (int y = y0; y < y0 + Band; y += 2)
                for (int x = 0; x < W; x += 2, ++total)
                    if (Picture::Luminance(picture.At(x, y)) < 0.06f) ++dark;
            EXPECT_LT(dark, total / 4) << "rows " << y0 << ".." << y0 + Band - 1 << " are black";
        }
        // The top of the screen: the far snow, or the sky, both bright.
        EXPECT_GT(Picture::Luminance(picture.Mean({W / 2, H - 6}, 4)), 0.5f);
        if (HasFailure()) return;
    }
    // Above the horizon it is the sky: blue over the snow's white.
    const glm::vec4 sky = picture.Mean({W / 2, H - 6}, 4);
    EXPECT_GT(sky.b, sky.r + 0.05f);
}

// The camera follow leaves the shadow distance in the game's render state; the renderer draws with
// what is there each frame, including when it changes between two frames.
TEST_P(GameFrameRenderTest, ShadowsReachAsFarAsTheCameraFollowChose) {
    Engine::Problems problems;
    ASSERT_TRUE(renderer.Init(game, {W, H}, problems, GetParam())) << problems.ToString();
    auto& chosen = game.State()->WorldRenderState.ShadowDistance;
    ASSERT_TRUE(chosen.has_value()) << "the camera follow has run for 30 frames of play";
    const Engine::Gfx::Camera* camera3d = game.State()->Camera().Get();
    ASSERT_NE(camera3d, nullptr);
    renderer.Render({W, H});
    Rendering::VizurEzarozed* pipeline = Rendering::ActiveRenderPipeline::Pipeline();
    ASSERT_NE(pipeline, nullptr);
    EXPECT_FLOAT_EQ(pipeline->CullingResults().ShadowDistance, std::min(*chosen, camera3d->FarClip));

    // Distances no shipped pipeline is authored with, both below the far clip.
    for (const float distance : {3.25f, 11.5f}) {
        chosen = distance;
        renderer.Render({W, H});
        EXPECT_FLOAT_EQ(pipeline->CullingResults().ShadowDistance, distance);
    }
}

// Every program the game draws with is built before its first picture: walking into the field,
// where the snow, the gems and the flame first show, builds none.
TEST_P(GameFrameRenderTest, NoProgramIsBuiltAfterTheWarmUp) {
    Engine::Problems problems;
    ASSERT_TRUE(renderer.Init(game, {W, H}, problems, GetParam())) << problems.ToString();
    auto* device = dynamic_cast<Engine::Gfx::GlDevice*>(renderer.Device());
    ASSERT_NE(device, nullptr);
    renderer.Present({W, H});  // the loading picture
    EXPECT_FALSE(renderer.WarmedUp());
    EXPECT_EQ(device->CompiledProgramCount(), 0);
    renderer.Present({W, H});
    ASSERT_TRUE(renderer.WarmedUp());
    const int built = device->CompiledProgramCount();
    EXPECT_GT(built, 20);
    // The pipeline's full-screen shaders get only the passes its settings select, not one program
    // for every pass they hold.
    int reachable = 0;
    for (const Engine::Gfx::ShaderHandle handle : Engine::Gfx::Shader::Loaded()) {
        const Engine::Gfx::Shader* shader = Engine::Gfx::Shader::Get(handle);
        for (int pass = 0; pass < shader->PassCount(); ++pass)
            reachable += static_cast<int>(
                shader->ReachableVariants(pass, Engine::Gfx::Shader::GlobalKeywords()).size());
    }
    EXPECT_LT(built, reachable - 8) << "programs built at the first picture, of " << reachable;

    for (int i = 0; i < 3000 && game.State()->Phase != GamePhase::BattleProgress; ++i)
        host.RunFrame();
    ASSERT_EQ(game.State()->Phase, GamePhase::BattleProgress);
    // The finger on the stick walks the player into the snow, firing.
    Engine::PointerQueue::Push({Engine::PointerEventType::Down, 1, {W * 0.5f, H * 0.3f}});
    for (int i = 0; i < 90; ++i) {
        Engine::PointerQueue::Push({Engine::PointerEventType::Drag, 1, {W * 0.5f, H * 0.3f + 40.f}});
        host.RunFrame();
        if (i % 15 == 0) renderer.Present({W, H});
    }
    Engine::PointerQueue::Push({Engine::PointerEventType::Up, 1, {W * 0.5f, H * 0.3f + 40.f}});
    host.RunFrame();
    renderer.Present({W, H});
    picture = {W, H, {}};
    ASSERT_TRUE(renderer.Device()->ReadPixels({}, {0, 0, W, H}, picture.Rgba));
    EXPECT_EQ(device->CompiledProgramCount(), built);
}

// As the browser drives it where compiles run on the driver's threads: issued before a frame, the
// first frame's picture recorded, polled until built. It builds what the one-go warm-up builds, and the
// picture then needs nothing more.
TEST_P(GameFrameRenderTest, AWarmUpOverFramesBuildsWhatTheOneGoWarmUpBuilds) {
    if (!Engine::Gfx::GlDevice::OffersParallelCompile()) GTEST_SKIP() << "no KHR_parallel_shader_compile";
    Engine::Problems problems;
    ASSERT_TRUE(renderer.Init(game, {W, H}, problems, GetParam())) << problems.ToString();
    renderer.Present({W, H});
    renderer.Present({W, H});
    const int oneGo = dynamic_cast<Engine::Gfx::GlDevice&>(*renderer.Device()).CompiledProgramCount();
    renderer.Shutdown();

    ASSERT_TRUE(renderer.Init(game, {W, H}, problems, GetParam())) << problems.ToString();
    auto* device = dynamic_cast<Engine::Gfx::GlDevice*>(renderer.Device());
    ASSERT_NE(device, nullptr);
    const int ahead = renderer.IssueWarmUpAhead();
    EXPECT_GT(ahead, 10) << "the loaded shaders' programs";
    EXPECT_LT(ahead, oneGo) << "the pipeline's passes come with the recorded picture";
    host.RunFrame();
    EXPECT_GT(renderer.StartWarmUp({W, H}), 0) << "the pipeline's passes the picture asks for";
    EXPECT_FALSE(renderer.WarmedUp());
    for (int i = 0; i < 20000 && renderer.WarmUpPending() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(renderer.WarmUpPending(), 0);
    renderer.Render({W, H});
    ASSERT_TRUE(renderer.WarmedUp());
    EXPECT_EQ(device->CompiledProgramCount(), oneGo);
    host.Run(10);
    renderer.Render({W, H});
    picture = {W, H, {}};
    ASSERT_TRUE(renderer.Device()->ReadPixels({}, {0, 0, W, H}, picture.Rgba));
    EXPECT_EQ(device->CompiledProgramCount(), oneGo);
    // The far snow at the top of the screen, drawn (an undrawn target stays black).
    EXPECT_GT(Picture::Luminance(picture.Mean({W / 2, H - 6}, 4)), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Qualities, GameFrameRenderTest,
                         ::testing::Values(RenderQuality::Light, RenderQuality::Full),
                         [](const auto& info) { return std::string(ToString(info.param)); });

// The driver translates a program again for every state it is drawn with. The game warms up behind
// the start screen, as a player starts it, and translates every program for the states play draws
// it with: a level the bot plays from there (the flame, particles, the shops and their bars, the
// teleport, the level's end) draws nothing in a state the warm-up did not translate.
class PlayAfterTheWarmUpTest : public OffscreenGameTest {
protected:
    void SetUp() override { StartGame(5); }
};

TEST_P(PlayAfterTheWarmUpTest, DrawsNoProgramInAStateTheWarmUpDidNotTranslate) {
    Engine::Problems problems;
    ASSERT_TRUE(renderer.Init(game, {W, H}, problems, GetParam())) << problems.ToString();
    auto* device = dynamic_cast<Engine::Gfx::GlDevice*>(renderer.Device());
    ASSERT_NE(device, nullptr);
    renderer.Present({W, H});  // the loading picture
    renderer.Present({W, H});  // the warm-up, then the start screen
    ASSERT_TRUE(renderer.WarmedUp());
    EXPECT_EQ(device->UnprimedDraws(), 0u);
    const size_t before = device->FirstDraws().size();
    const int built = device->CompiledProgramCount();

    AutoplayRunner runner(host, game, nullptr);
    int frame = 0;
    ASSERT_TRUE(runner.Run({.Levels = 1,
                            .ShouldStop =
                                [&] {
                                    if (++frame % 6 == 0) renderer.Present({W, H});
                                    return false;
                                }}))
        << runner.Failure();
    std::string states;
    for (const std::string& s : device->UnprimedStates())
        states += "\n  " + s;
    EXPECT_EQ(device->UnprimedDraws(), 0u) << "drawn in states the warm-up did not translate:" << states;
    EXPECT_EQ(device->CompiledProgramCount(), built);
    // What the start screen did not show was drawn in play, so the count above saw it.
    std::string later;
    for (size_t i = before; i < device->FirstDraws().size(); ++i)
        later += device->FirstDraws()[i].Label + "\n";
    for (const char* shader : {"engine/Flame.shader", "engine/Particle.shader", "world/ProgressBar.shader"})
        EXPECT_NE(later.find(shader), std::string::npos) << shader << " was not drawn in play; drawn first:\n"
                                                         << later;
}

INSTANTIATE_TEST_SUITE_P(Qualities, PlayAfterTheWarmUpTest,
                         ::testing::Values(RenderQuality::Light, RenderQuality::Full),
                         [](const auto& info) { return std::string(ToString(info.param)); });

#endif

}  // namespace
}  // namespace Tessel::Pellow::App
