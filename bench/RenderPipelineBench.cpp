// Frame time of the full pipeline (cascaded shadows, intermediate-free forward path, world UI) against
// the bare forward path (cull, clear, opaque draws, sky) on the same scene: boxes on a snow field
// under the sun, 540 x 960 on an offscreen GL ES context (llvmpipe on CI machines). Each iteration
// waits for the GPU, so the times include the drawing. The ratio full / bare is printed at the end.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/AssetRoot.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/GlDevice.h"
#include "engine/gfx/LightSource.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Primitives.h"
#include "engine/gfx/RenderContext.h"
#include "engine/gfx/RenderSettings.h"
#include "engine/gfx/Renderer.h"
#include "engine/math/MathUtil.h"
#include "rendering/RavarUvorazavEdedu.h"
#include "rendering/VizurEzarozed.h"

namespace {

using namespace Engine::Gfx;
using Tessel::Rendering::RavarUvorazavEdedu;
using Tessel::Rendering::VizurEzarozed;

constexpr int Width = 540, Height = 960;

// The source tree holds the assets and shaders; this file sits in its bench/ folder.
std::filesystem::path SourceDir() {
    return PELLOW_SOURCE_DIR;
}

bool MakeContext() {
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
    const EGLint attrs[] = {EGL_SURFACE_TYPE,
                            EGL_PBUFFER_BIT,
                            EGL_RENDERABLE_TYPE,
                            EGL_OPENGL_ES3_BIT,
                            EGL_RED_SIZE,
                            8,
                            EGL_GREEN_SIZE,
                            8,
                            EGL_BLUE_SIZE,
                            8,
                            EGL_DEPTH_SIZE,
                            24,
                            EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attrs, &config, 1, &count) || count < 1) return false;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttrs);
    const EGLint surfaceAttrs[] = {EGL_WIDTH, Width, EGL_HEIGHT, Height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttrs);
    return context != EGL_NO_CONTEXT && surface != EGL_NO_SURFACE &&
           eglMakeCurrent(display, surface, surface, context);
}

// The scene of both benchmarks, built once: a 40 x 40 snow field of 32 x 32 cells, 24 boxes, one sun.
struct BenchScene {
    std::unique_ptr<GlDevice> Device;
    std::unique_ptr<RenderContext> Context;
    std::shared_ptr<RavarUvorazavEdedu> Asset;
    std::unique_ptr<VizurEzarozed> Pipeline;
    std::vector<std::unique_ptr<Renderer>> Renderers;
    LightSource Sun;
    CameraView Camera;

    static BenchScene* Get() {
        static std::unique_ptr<BenchScene> scene = Create();
        return scene.get();
    }

    static std::unique_ptr<BenchScene> Create() {
        if (!MakeContext()) return nullptr;
        const std::filesystem::path source = SourceDir();
        Engine::AssetRoot::SetRoot(source / "assets");
        Engine::EngineShaders::SetRoot(source / "shaders");
        Engine::Problems problems;
        auto s = std::make_unique<BenchScene>();
        s->Asset = RavarUvorazavEdedu::Load(RavarUvorazavEdedu::DefaultPath, problems);
        if (!s->Asset) return nullptr;
        s->Device = std::make_unique<GlDevice>(glm::ivec2(Width, Height));
        s->Context = std::make_unique<RenderContext>(*s->Device);
        s->Pipeline = s->Asset->CreatePipeline();
        RenderSettings::Skybox() =
            std::make_shared<Material>(Engine::EngineShaders::Load("world/Sky.shader"), "Sky");

        auto snow = std::make_shared<Material>(Engine::EngineShaders::Load("world/Snow.shader"), "Snow");
        s->Add(Primitives::BumpyGrid(40.f, 32, 0.2f, {1.0f, 1.0f}), snow, glm::mat4(1.f));
        const MeshHandle cube = Primitives::Cube();
        const ShaderHandle lit = Engine::EngineShaders::Load("world/Lit.shader");
        for (int i = 0; i < 24; ++i) {
            auto m = std::make_shared<Material>(lit, "Box");
            m->SetColor("_BaseColor", {0.4f + 0.02f * float(i), 0.5f, 0.9f - 0.02f * float(i), 1.f});
            const glm::vec3 at(float(i % 6) * 2.5f - 6.f, 0.6f, float(i / 6) * 3.f - 3.f);
            s->Add(cube, m, glm::scale(glm::translate(glm::mat4(1.f), at), glm::vec3(1.2f)));
        }
        s->Sun.Shadows = LightShadows::Soft;
        s->Sun.ShadowBias = 1.5f;
        s->Sun.ShadowNormalBias = 1.2f;
        s->Sun.SetLocalToWorld(glm::mat4_cast(Engine::Math::EulerToQuaternion({45, 120, 0})));
        s->Camera.Rect = {0, 0, Width, Height};
        s->Camera.FieldOfView = 50.f;
        s->Camera.Position = {0, 11, -7.5f};
        s->Camera.Rotation = Engine::Math::EulerToQuaternion({55, 0, 0});
        return s;
    }

    void Add(MeshHandle mesh, std::shared_ptr<Material> m, const glm::mat4& world) {
        Renderers.push_back(std::make_unique<Renderer>());
        Renderers.back()->SetMesh(mesh);
        Renderers.back()->SetMaterial(std::move(m));
        Renderers.back()->SetLocalToWorld(world);
    }
};

void BM_FullPipeline(benchmark::State& state) {
    BenchScene* s = BenchScene::Get();
    if (!s) return state.SkipWithError("no offscreen GL ES context or pipeline asset");
    for (auto _ : state) {
        s->Pipeline->Render(*s->Context, std::span(&s->Camera, 1));
        glFinish();
    }
}
BENCHMARK(BM_FullPipeline)->Unit(benchmark::kMillisecond);

// The same world drawn without the pipeline: no shadow map, no light set-up beyond the sun's
// globals, straight into the camera target.
void BM_BareForward(benchmark::State& state) {
    BenchScene* s = BenchScene::Get();
    if (!s) return state.SkipWithError("no offscreen GL ES context or pipeline asset");
    CullingResults cull;
    CommandList cmd("Bare");
    const glm::vec4 towardsSun(-s->Sun.Forward(), 0.f), color = s->Sun.FinalColor();
    for (auto _ : state) {
        s->Context->Cull(s->Camera, 0.f, cull);
        s->Context->SetupCameraProperties(s->Camera);
        cmd.SetGlobalInt(Shader::PropertyToID("_DirectionalLightCount"), 1);
        cmd.SetGlobalInt(Shader::PropertyToID("_CascadeCount"), 0);
        cmd.SetGlobalVectorArray(Shader::PropertyToID("_DirectionalLightColors"), std::span(&color, 1));
        cmd.SetGlobalVectorArray(Shader::PropertyToID("_DirectionalLightDirectionsAndMasks"),
                                 std::span(&towardsSun, 1));
        cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget(), LoadAction::DontCare, StoreAction::Store);
        cmd.ClearRenderTarget(true, true, glm::vec4(0.f));
        s->Context->ExecuteCommandList(cmd);
        cmd.Clear();
        s->Context->DrawRenderers(
            cull, DrawingSettings(ShaderTagId(VizurEzarozed::WorldPassTag), SortingCriteria::CommonOpaque),
            FilteringSettings{RenderQueueRange::Opaque()});
        s->Context->DrawSkybox(s->Camera);
        s->Context->Submit();
        glFinish();
    }
}
BENCHMARK(BM_BareForward)->Unit(benchmark::kMillisecond);

// Prints the usual table, then full / bare.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                _times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto full = _times.find("BM_FullPipeline"), bare = _times.find("BM_BareForward");
        if (full != _times.end() && bare != _times.end() && bare->second > 0.0)
            std::printf("full pipeline / bare forward: %.2f\n", full->second / bare->second);
    }

private:
    std::map<std::string, double> _times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
