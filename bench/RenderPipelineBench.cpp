// Frame time of the render pipeline on the real game scene at 540 x 960 on an offscreen GL ES context
// (llvmpipe on machines without a GPU): the shipped full and light pipelines against the bare forward
// path (cull, clear, opaque and transparent draws, sky and world-space UI, straight into the
// target). The game is started on the headless host and played until the first field, standing in
// the snow with the flame firing; the pipelines draw with the shadow reach the game's camera
// follow chose there. Each iteration waits for the GPU, so the times include the drawing. The ratios
// full / bare and light / bare are printed at the end. On a software rasteriser the drawing runs on
// the driver's own threads: "all_cpu_ms" is the CPU of every thread per frame, which a loaded
// machine disturbs less than the wall time.
//
// Finds the source tree (assets and shaders) from PELLOW_SOURCE_ROOT, or by walking up from the
// executable and the working directory; a run without it or without GL fails with exit code 1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include "app/autoplay/TouchDriver.h"
#include "bench/BenchSupport.h"

#include "engine/assets/AssetRoot.h"
#include "engine/base/Random.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlDevice.h"
#include "engine/gfx/RenderContext.h"
#include "engine/gfx/RenderSettings.h"
#include "engine/input/PointerEvent.h"
#include "engine/input/PointerQueue.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransformBatch.h"
#include "engine/ui/EventSystem.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "rendering/RavarUvorazavEdedu.h"
#include "rendering/VizurEzarozed.h"
#include "rendering/passes/PostProcessSetup.h"
#include "rendering/passes/ShadowPass.h"
#include "tests/rendering/OffscreenGl.h"

namespace {

using namespace Engine::Gfx;
using Tessel::Rendering::RavarUvorazavEdedu;
using Tessel::Rendering::VizurEzarozed;
using Tessel::Rendering::Passes::ShadowPass;

constexpr int Width = 540, Height = 960;

struct Pipelines {
    std::shared_ptr<RavarUvorazavEdedu> Asset;
    std::unique_ptr<VizurEzarozed> Pipeline;
};

// The game in its first field, its GL device and both shipped pipelines, built once.
struct GameScene {
    std::unique_ptr<Tessel::Rendering::Testing::OffscreenGl> Gl;
    std::unique_ptr<Engine::Scene> Scene;
    std::unique_ptr<Tessel::Pellow::GameBootstrap> Game;
    std::unique_ptr<Engine::HeadlessHost> Host;
    Engine::UI::EventSystem Events;
    std::unique_ptr<GlDevice> Device;
    std::unique_ptr<RenderContext> Context;
    Pipelines Full, Light;
    CameraView Camera;
    std::string Error;

    static GameScene& Get() {
        static GameScene scene;
        static bool built = (scene.Build(), true);
        (void)built;
        return scene;
    }

    void Build() {
        const std::filesystem::path source = Bench::FindSourceTree();
        if (source.empty()) {
            Error = "no source tree with assets/ and shaders/ (set PELLOW_SOURCE_ROOT)";
            return;
        }
        Gl = Tessel::Rendering::Testing::OffscreenGl::Create(Width, Height, Error);
        if (!Gl) return;
        Engine::AssetRoot::SetRoot(source / "assets");
        Engine::EngineShaders::SetRoot(source / "shaders");
        Engine::Random::InitState(7);
        Engine::SeedGuids(7);
        Engine::Gfx::Camera::SetScreenSize({Width, Height});
        Scene = std::make_unique<Engine::Scene>();
        Game = std::make_unique<Tessel::Pellow::GameBootstrap>(*Scene);
        Engine::Problems problems;
        if (!Game->Load(problems)) {
            Error = problems.ToString();
            return;
        }
        Events.Install();
        Game->Start();
        Host = std::make_unique<Engine::HeadlessHost>(*Scene);
        // The opening screen holds the game until a touch anywhere, as a player gives it.
        Host->RunFrame();
        Tessel::Pellow::App::TouchDriver::TapAt({Width * 0.5f, Height * 0.5f}, 1);
        // The camp, the way out and the fly-over, until play starts in the field.
        for (int i = 0; i < 3000 && Game->State()->Phase != Tessel::Pellow::GamePhase::BattleProgress; ++i)
            Host->RunFrame();
        if (Game->State()->Phase != Tessel::Pellow::GamePhase::BattleProgress) {
            Error = "the game never reached the field";
            return;
        }
        // A few steps into the snow with the finger on the stick, so the flame fires and melts.
        Engine::PointerQueue::Push({Engine::PointerEventType::Down, 1, {Width * 0.5f, Height * 0.25f}});
        for (int i = 0; i < 40; ++i) {
            Engine::PointerQueue::Push(
                {Engine::PointerEventType::Drag, 1, {Width * 0.5f, Height * 0.25f + 60.f}});
            Host->RunFrame();
        }
        Engine::Jobs::CompleteTransformJobs();

        Device = std::make_unique<GlDevice>(glm::ivec2(Width, Height));
        Context = std::make_unique<RenderContext>(*Device);
        Tessel::Rendering::Passes::PostProcessSetup::RegisterLoader();
        for (auto [pipelines, path] : {std::pair{&Full, RavarUvorazavEdedu::DefaultPath},
                                       std::pair{&Light, RavarUvorazavEdedu::WebPath}}) {
            pipelines->Asset = RavarUvorazavEdedu::Load(path, problems);
            if (!pipelines->Asset) {
                Error = problems.ToString();
                return;
            }
            // The shadow reach the camera follow chose for the field, as the game hands it on.
            if (const auto& distance = Game->State()->WorldRenderState.ShadowDistance)
                pipelines->Asset->SetShadowDistance(*distance);
            pipelines->Pipeline = pipelines->Asset->CreatePipeline();
        }
        RenderSettings::Skybox() =
            std::make_shared<Material>(Engine::EngineShaders::Load("world/Sky.shader"), "Sky");
        Camera = Game->State()->Camera()->GetView();
        Camera.Rect = {0, 0, Width, Height};
        // Every program and target of both pipelines made before timing starts.
        for (int i = 0; i < 3; ++i) {
            Draw(Full);
            Draw(Light);
        }
    }

    void Draw(Pipelines& p) {
        p.Pipeline->Render(*Context, std::span(&Camera, 1));
        glFinish();
    }
};

// CPU of every thread of the process per iteration, in milliseconds.
class AllThreadsCpu {
public:
    AllThreadsCpu() : _start(Bench::ProcessCpuSeconds()) {}
    void Report(benchmark::State& state) const {
        if (state.iterations() == 0) return;
        state.counters["all_cpu_ms"] =
            1000.0 * (Bench::ProcessCpuSeconds() - _start) / static_cast<double>(state.iterations());
    }

private:
    double _start;
};

void RunPipeline(benchmark::State& state, Pipelines GameScene::*which) {
    GameScene& s = GameScene::Get();
    if (!s.Error.empty()) return state.SkipWithError(s.Error.c_str());
    const AllThreadsCpu cpu;
    for (auto _ : state)
        s.Draw(s.*which);
    cpu.Report(state);
}

void BM_FullPipeline(benchmark::State& state) {
    RunPipeline(state, &GameScene::Full);
}
BENCHMARK(BM_FullPipeline)->Unit(benchmark::kMillisecond);

void BM_LightPipeline(benchmark::State& state) {
    RunPipeline(state, &GameScene::Light);
}
BENCHMARK(BM_LightPipeline)->Unit(benchmark::kMillisecond);

// The same world drawn without the pipeline: no shadow map, no post-processing, the sun's globals
// only, straight into the camera target, with the world-space UI on top as the pipelines draw it.
void BM_BareForward(benchmark::State& state) {
    GameScene& s = GameScene::Get();
    if (!s.Error.empty()) return state.SkipWithError(s.Error.c_str());
    CullingResults cull;
    CommandList cmd("Bare");
    const int lightCount = Shader::PropertyToID("_DirectionalLightCount"),
              cascadeCount = Shader::PropertyToID("_CascadeCount"),
              colors = Shader::PropertyToID("_DirectionalLightColors"),
              directions = Shader::PropertyToID("_DirectionalLightDirectionsAndMasks");
    const DrawingSettings opaque(ShaderTagId(VizurEzarozed::WorldPassTag), SortingCriteria::CommonOpaque);
    const DrawingSettings transparent(ShaderTagId(VizurEzarozed::WorldPassTag),
                                      SortingCriteria::CommonTransparent);
    const DrawingSettings worldUI(ShaderTagId(VizurEzarozed::WorldUIPassTag),
                                  SortingCriteria::CommonTransparent);
    const AllThreadsCpu cpu;
    for (auto _ : state) {
        s.Context->Cull(s.Camera, 0.f, cull);
        s.Context->SetupCameraProperties(s.Camera);
        glm::vec4 color(0.f), towardsSun(0.f, 1.f, 0.f, 0.f);
        for (const VisibleLight& light : cull.VisibleLights)
            if (light.Type == LightType::Directional) {
                color = light.FinalColor;
                towardsSun = glm::vec4(-glm::vec3(light.LocalToWorld[2]), 0.f);
                break;
            }
        // No shadow map: the plain variants of the world shaders, whatever a pipeline drawn before
        // left switched on.
        for (const auto keywords : {std::span<const std::string_view>(ShadowPass::DirectionalFilterKeywords),
                                    std::span<const std::string_view>(ShadowPass::CascadeBlendKeywords)})
            for (const std::string_view keyword : keywords)
                cmd.DisableShaderKeyword(keyword);
        cmd.SetGlobalInt(lightCount, 1);
        cmd.SetGlobalInt(cascadeCount, 0);
        cmd.SetGlobalVectorArray(colors, std::span(&color, 1));
        cmd.SetGlobalVectorArray(directions, std::span(&towardsSun, 1));
        cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget(), LoadAction::DontCare, StoreAction::Store);
        cmd.ClearRenderTarget(true, true, glm::vec4(0.f));
        s.Context->ExecuteCommandList(cmd);
        cmd.Clear();
        s.Context->DrawRenderers(cull, opaque, FilteringSettings{RenderQueueRange::Opaque()});
        s.Context->DrawSkybox(s.Camera);
        s.Context->DrawRenderers(cull, transparent, FilteringSettings{RenderQueueRange::Transparent()});
        s.Context->DrawRenderers(cull, worldUI, FilteringSettings{RenderQueueRange::All()});
        s.Context->Submit();
        glFinish();
    }
    cpu.Report(state);
}
BENCHMARK(BM_BareForward)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each pipeline over the bare path (medians over the repetitions, wall
// time and all threads' CPU); remembers whether any run failed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) _failed = true;
            if (run.error_occurred || run.iterations <= 0) continue;
            // Single runs, or only the medians when the repetitions are reported as aggregates.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            Times& t = _times[run.run_name.function_name];
            t.Wall.push_back(run.GetAdjustedRealTime());
            if (const auto cpu = run.counters.find("all_cpu_ms"); cpu != run.counters.end())
                t.Cpu.push_back(cpu->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto bare = _times.find("BM_BareForward");
        if (bare == _times.end()) return;
        for (const char* name : {"BM_FullPipeline", "BM_LightPipeline"}) {
            const auto it = _times.find(name);
            if (it == _times.end()) continue;
            const double wall = Median(it->second.Wall), bareWall = Median(bare->second.Wall);
            const double cpu = Median(it->second.Cpu), bareCpu = Median(bare->second.Cpu);
            if (bareWall > 0.0) std::printf("%s / bare forward: %.2f", name + 3, wall / bareWall);
            if (bareCpu > 0.0) std::printf(" (all threads' CPU %.2f)", cpu / bareCpu);
            std::printf("\n");
        }
    }
    bool Failed() const { return _failed; }

private:
    struct Times {
        std::vector<double> Wall, Cpu;
    };
    static double Median(std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
    std::map<std::string, Times> _times;
    bool _failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Engine::JobScheduler::Init(0);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The GL objects and the game go before the context and the job system do.
    GameScene& s = GameScene::Get();
    s.Full.Pipeline.reset();
    s.Light.Pipeline.reset();
    RenderSettings::Skybox().reset();
    s.Context.reset();
    s.Device.reset();
    if (s.Game) s.Game->Stop();
    if (s.Scene) s.Scene->Clear();
    Engine::JobScheduler::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
