// Draws the running game into the current GL context: the world through the active render
// pipeline from the game's camera, then every UI canvas on top.
//
// Usage: GameRenderer renderer; if (!renderer.Init(game, size, problems, RenderQuality::Auto)) ...;
// every frame renderer.Present(drawableSize) in a host that shows its frames (the first one is the
// loading picture), or renderer.Render(drawableSize) for a picture of the game as it stands. Needs
// a current GL context for as long as it lives.
//
// No shader compiles during play: before its first picture of the game the renderer builds every
// program variant the loaded shaders can reach under the pipeline's keywords (WarmUp), behind the
// loading picture when presenting; the pipeline's own full-screen shaders get only the passes its
// settings select. The warm-up records the first picture's draws without making them, so the device
// builds those programs with the rest and has the driver translate each for the state it is drawn
// with (see GlDevice), on a few threads when the host gives shared contexts. Every renderer of the
// scene the picture did not show (the flame before it fires, particles, a closed shop's bar) is
// drawn then as a sample, so its program is translated for the state play draws it with too. With
// a program cache folder set, the driver's binaries of those programs are kept there and the next
// start loads them instead of compiling. Variants with a shadow-filter keyword the pipeline does not
// set are never drawn and not built.
//
// Memory: after warm-up and when the drawn level changes, the allocator's free pages are handed
// back (ProcessMemory::ReleaseFreeMemory), about a millisecond each.
//
// Quality: the configuration names two pipelines, the full one for desktops and a light one for
// phones, the web and small screens. A host passes what the player or its platform asked for
// (RenderQuality::Auto lets ChooseRenderQuality decide from the platform and the screen size).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/assets/Problems.h"
#include "engine/gfx/GlDevice.h"
#include "engine/gfx/RenderContext.h"
#include "engine/ui/UIRenderer.h"

namespace Tessel::Pellow {
class GameBootstrap;
}

namespace Tessel::Pellow::App {

enum class RenderQuality { Auto, Light, Full };

// "auto", "light" or "full"; nothing for any other text.
std::optional<RenderQuality> ParseRenderQuality(std::string_view text);
const char* ToString(RenderQuality quality);

// Screens whose short side has fewer pixels than this draw the light pipeline under Auto.
inline constexpr int LightQualityShortSide = 480;

// What Auto means here: light in the browser and on a small drawable, full otherwise. Light and
// Full are kept as asked.
RenderQuality ChooseRenderQuality(RenderQuality requested, glm::ivec2 drawableSize);

class GameRenderer {
public:
    GameRenderer() = default;
    ~GameRenderer();
    GameRenderer(const GameRenderer&) = delete;
    GameRenderer& operator=(const GameRenderer&) = delete;

    // Loads the pipeline of the chosen quality that the configuration names, installs the sky and
    // makes the device; false with problems.
    bool Init(GameBootstrap& game, glm::ivec2 size, Engine::Problems& problems,
              RenderQuality quality = RenderQuality::Auto);
    // The game's picture; warms up first if that has not been done.
    void Render(glm::ivec2 size);
    // What a host shows each frame: the loading picture on the first call, then Render.
    void Present(glm::ivec2 size);
    // A plain sky-coloured picture that needs no program at all.
    void RenderLoadingPicture(glm::ivec2 size);
    // Builds every reachable program variant of every loaded shader; the number built or loaded.
    int WarmUp(glm::ivec2 size);
    // A warm-up over several frames, for a host whose driver builds programs on other threads
    // (GlDevice::OffersParallelCompile, as in browsers): StartWarmUp records the first picture and
    // issues every compile and link, WarmUpPending says without waiting how many are still building,
    // and once it says 0 Render (or WarmUp) finishes the warm-up without waiting for the driver.
    int StartWarmUp(glm::ivec2 size);  // the compiles and links issued
    // Before the first frame: issues what needs no picture (every reachable variant of the loaded
    // shaders), so the driver builds them while the game makes its first frame; StartWarmUp then adds
    // what the recorded picture asks for.
    int IssueWarmUpAhead();
    bool WarmUpStarted() const { return _warmStarted || _warm; }
    int WarmUpPending() const;
    // The render pipeline's full-screen shaders ("Hidden/..."), whose passes the first frame builds.
    static bool IsPipelineShader(const Engine::Gfx::Shader& shader);
    // A variant with one of the pipeline's own keywords (the shadow filter's) that the pipeline does
    // not set now, which no draw of this run asks for.
    static bool NamesAnUnsetPipelineKeyword(const Engine::Gfx::Shader& shader, int pass, uint32_t variant);
    bool WarmedUp() const { return _warm; }
    // Set before Init; empty (the default) keeps no binaries.
    void SetProgramCache(std::filesystem::path dir) { _programCache = std::move(dir); }
    // Contexts sharing the renderer's, made (on this thread) for the warm-up only: its programs are
    // built and translated on one thread per context, then the contexts are destroyed. Without
    // (the default, or when `make` gives none) everything is built on this thread.
    void SetCompileContexts(Engine::Gfx::SharedGlContextMaker make, int count) {
        _makeContext = std::move(make);
        _compileThreads = count;
    }
    // How many compile threads suit this machine: a third of its cores, at most four.
    static int DefaultCompileThreads();
    // $XDG_CACHE_HOME/pellow/programs, else ~/.cache/pellow/programs; empty without either.
    static std::filesystem::path DefaultProgramCache();
    // Releases every GL resource; call while the context is still current. A renderer made again
    // (Init on a restored context) warms up again before its first picture.
    void Shutdown();
    Engine::Gfx::Device* Device() const { return _device.get(); }
    // Light or Full once Init has run.
    RenderQuality Quality() const { return _quality; }

private:
    void DrawFrame(glm::ivec2 size);
    // The warm-up's first half: every program variant queued and the first picture recorded.
    void RecordWarmUp(glm::ivec2 size);
    void QueueWarmUp();
    // At the warm-up: sample draws of what the first picture does not show.
    void DrawUnseen();

    GameBootstrap* _game = nullptr;
    std::unique_ptr<Engine::Gfx::GlDevice> _device;
    std::unique_ptr<Engine::Gfx::RenderContext> _context;
    std::unique_ptr<Engine::UI::UIRenderer> _ui;
    RenderQuality _quality = RenderQuality::Auto;
    std::filesystem::path _programCache;
    Engine::Gfx::SharedGlContextMaker _makeContext;
    int _compileThreads = 0;
    bool _warm = false;
    bool _warmStarted = false;  // recorded (and, by StartWarmUp, issued), not yet finished
    bool _loadingShown = false;
    int _drawnLevel = -1;  // the level of the last picture, so a level change is seen once
};

}  // namespace Tessel::Pellow::App
