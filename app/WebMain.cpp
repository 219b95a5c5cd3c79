// pellow in the browser: loads the preloaded content, opens the WebGL2 canvas and hands the frames
// to the browser. main() returns once the loop is installed; everything the frames use lives in
// static storage for the life of the page.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/DebugOverlay.h"
#include "app/GameRenderer.h"
#include "app/WebMainSupport.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlDevice.h"
#include "engine/gfx/Texture.h"
#include "engine/haptics/Haptics.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/platform/web/WebHaptics.h"
#include "engine/platform/web/WebHost.h"
#include "engine/platform/web/WebPage.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/systems/level/SessionSnapshot.h"
#include "game/ui/PausePopup.h"

extern "C" void pellow_web_install_status_hook();

namespace {

using Tessel::Pellow::GameBootstrap;

// The session snapshot's key in the tab's session storage.
constexpr const char* SessionKey = "pellow.session";

struct WebApp {
    Engine::Scene Scene;
    std::unique_ptr<GameBootstrap> Game;
    Tessel::Pellow::App::GameRenderer Renderer;
    Engine::UI::EventSystem Events;
    std::unique_ptr<Engine::WebHost> Host;
    Tessel::Pellow::App::DebugOverlay* Overlay = nullptr;
    std::string Status;
    std::string GridHash;
    // The browser builds shader programs on its own threads: the warm-up spreads over frames.
    bool ParallelCompile = false;
    int ProgramsIssued = 0;
};

WebApp* s_app = nullptr;

void SaveSession() {
    if (!s_app || !s_app->Game) return;
    const auto* state = s_app->Game->State();
    if (state == nullptr) return;
    const auto snapshot = Tessel::Pellow::Systems::SessionSnapshot::Capture(*state);
    if (!Engine::WebPage::SessionSet(SessionKey, snapshot.Serialize()))
        Engine::Log::Warning("session: the tab's session storage refused the snapshot");
}

// A reload of the tab finds its snapshot; a new tab has none and starts a new game.
std::optional<Tessel::Pellow::Systems::SessionSnapshot> LoadSession() {
    const auto text = Engine::WebPage::SessionGet(SessionKey);
    if (!text) return std::nullopt;
    std::string why;
    auto snapshot = Tessel::Pellow::Systems::SessionSnapshot::Parse(*text, why);
    if (!snapshot) {
        Engine::Log::Warning("session: ignoring the stored session (", why, "); starting a new game");
        Engine::WebPage::SessionRemove(SessionKey);
    }
    return snapshot;
}

bool InitRenderer() {
    Engine::Problems problems;
    if (s_app->Renderer.Init(*s_app->Game, s_app->Host->DrawableSize(), problems)) return true;
    std::ostringstream text;
    problems.Print(text);
    Engine::Log::Error("renderer: ", text.str());
    return false;
}

}  // namespace

extern "C" {

// For the page's read-only status hook (window.pellowStatus): tests and diagnostics.
EMSCRIPTEN_KEEPALIVE const char* pellow_web_status() {
    if (!s_app || !s_app->Game || !s_app->Host) return "{}";
    const Engine::WebHost& host = *s_app->Host;
    s_app->Status = Tessel::Pellow::App::WebStatusJson(*s_app->Game,
                                                       {.Drawable = host.DrawableSize(),
                                                        .Frames = host.FramesRun(),
                                                        .ContextLost = host.IsContextLost(),
                                                        .ContextRestores = host.ContextRestores(),
                                                        .Covered = host.IsCovered(),
                                                        .FirstFrameMs = host.Startup().FirstFrameMs,
                                                        .PictureMs = host.Startup().PictureMs,
                                                        .LongestStartFrameMs = host.Startup().LongestFrameMs,
                                                        .StartFrames = host.Startup().Frames,
                                                        .ParallelCompile = s_app->ParallelCompile},
                                                       s_app->Overlay);
    return s_app->Status.c_str();
}

// The generated grid of a field seed at a level, as the desktop computes it (window.pellowGridHash).
EMSCRIPTEN_KEEPALIVE const char* pellow_web_grid_hash(unsigned seed, int level) {
    if (!s_app || !s_app->Game || !s_app->Game->Configuration()) return "";
    s_app->GridHash = Tessel::Pellow::App::FieldGridHashText(*s_app->Game->Configuration(), seed, level);
    return s_app->GridHash.c_str();
}
}

int main() {
    const double mainStart = emscripten_get_now();
    // No worker threads without -pthread (and no cross-origin isolation needed for the page).
    Engine::JobScheduler::Init(0);
    Engine::EngineShaders::SetRoot("/shaders");
    if (!Engine::AssetRoot::SetRoot("/assets")) {
        Engine::WebPage::ShowNotice("The game's content did not load. Reload the page to try again.");
        return 2;
    }
    // The CPU copies of textures stay, so a lost WebGL context can be rebuilt from them.
    Engine::Gfx::Texture::SetKeepCpuCopies(true);
    Engine::Haptics::SetCurrent(std::make_unique<Engine::WebHaptics>());

    s_app = new WebApp();  // lives as long as the page
    s_app->Game = std::make_unique<GameBootstrap>(s_app->Scene);
    Engine::Problems problems;
    if (!s_app->Game->Load(problems)) {
        std::ostringstream text;
        problems.Print(text);
        Engine::Log::Error(text.str());
        Engine::WebPage::ShowNotice("The game's content is damaged. Reload the page to try again.");
        return 2;
    }
    s_app->Events.Install();
    const double loaded = emscripten_get_now();

    std::string error;
    s_app->Host = Engine::WebHost::Create(s_app->Scene, {}, error);
    if (!s_app->Host) {
        Engine::Log::Error("pellow: ", error);
        return 3;
    }
    Engine::WebHost& host = *s_app->Host;
    Engine::Gfx::Camera::SetScreenSize(host.DrawableSize());
    s_app->Game->Start();
    // The first frame builds level 0; a saved session then takes the game to its level and counts.
    static std::optional<Tessel::Pellow::Systems::SessionSnapshot> pending = LoadSession();
    host.SetBeforeFrame([](int) {
        if (!pending) return;
        auto* state = s_app->Game->State();
        if (state == nullptr || state->Phase == Tessel::Pellow::GamePhase::BattleWait) return;
        std::string why;
        if (Tessel::Pellow::Systems::SessionSnapshot::Restore(*state, *pending, why))
            Engine::Log::Info("session: back at level ", pending->Level);
        else
            Engine::Log::Warning("session: ignoring the stored session (", why, "); starting a new game");
        pending.reset();
    });
    if (!InitRenderer()) {
        Engine::WebPage::ShowNotice("The game could not set up its drawing. Reload the page to try again.");
        return 2;
    }
    // Where the browser compiles on its own threads, every compile and link is issued before the first
    // frame (the first frame adds those its recorded picture asks for) and the next frames only ask
    // whether they are done, the loading screen over the canvas meanwhile; the first picture of the
    // game comes once all are. Elsewhere the first frame builds them all.
    s_app->ParallelCompile = Engine::Gfx::GlDevice::OffersParallelCompile();
    host.SetRender([] {
        auto& renderer = s_app->Renderer;
        const glm::ivec2 size = s_app->Host->DrawableSize();
        if (s_app->ParallelCompile && !renderer.WarmedUp()) {
            if (!renderer.WarmUpStarted()) {
                s_app->ProgramsIssued += renderer.StartWarmUp(size);
                return;
            }
            if (const int pending = renderer.WarmUpPending(); pending > 0) {
                Engine::WebPage::ShowLoadingProgress(s_app->ProgramsIssued - pending, s_app->ProgramsIssued);
                return;
            }
        }
        renderer.Render(size);
    });
    host.SetPictureReady([] { return s_app->Renderer.WarmedUp(); });
    if (s_app->ParallelCompile) s_app->ProgramsIssued = s_app->Renderer.IssueWarmUpAhead();
    // A three-finger tap (or F3 on a keyboard): frame time, slowest systems, draws, allocations. The
    // device is looked up on every count: a lost context brings a new one.
    s_app->Overlay =
        &s_app->Scene.CreateGameObject("DebugOverlay").AddComponent<Tessel::Pellow::App::DebugOverlay>();
    s_app->Overlay->Attach(*s_app->Game, [] {
        const auto* device = static_cast<const Engine::Gfx::GlDevice*>(s_app->Renderer.Device());
        return device != nullptr ? device->DrawsMade() : uint64_t{0};
    });
    // The page calls in between frames (touches, keys, a tab switch, a read of the status hook): what
    // those allocate is shown apart from the frames' figure.
    s_app->Overlay->SetBetweenFramesCounter([] { return s_app->Host->AllocationsBetweenFrames(); });
    s_app->Overlay->SetLateShaderCounter([] {
        const auto* device = static_cast<const Engine::Gfx::GlDevice*>(s_app->Renderer.Device());
        return device != nullptr ? device->UnprimedDraws() : uint64_t{0};
    });
    host.SetPauseHandler([](bool paused) {
        if (paused) Tessel::Pellow::UI::PausePopup::RequestShow();
        // The time the page spent hidden is no frame of the overlay's either.
        else if (s_app->Overlay != nullptr)
            s_app->Overlay->RestartCounting();
    });
    host.SetHideHandler([] {
        SaveSession();
        // Phone browsers may discard a hidden tab without another word: deliver what is queued.
        Engine::Analytics::AnalyticsClient::Instance().Update();
    });
    host.SetContextHandlers(
        [] {
            s_app->Renderer.Shutdown();
            s_app->ProgramsIssued = 0;  // the next device issues its own
        },
        [] {
            if (!InitRenderer())
                Engine::WebPage::ShowNotice(
                    "The game could not redraw after the browser "
                    "reset its graphics. Reload the page.");
        });
    pellow_web_install_status_hook();
    // Where the start-up time goes (page clock: milliseconds since the navigation started).
    std::printf(
        "pellow: web host, %dx%d pixels; main at %.0f ms, content loaded in %.0f ms, ready at %.0f ms; "
        "shader programs built %s\n",
        host.DrawableSize().x, host.DrawableSize().y, mainStart, loaded - mainStart, emscripten_get_now(),
        s_app->ParallelCompile ? "by the browser's threads over the first frames" : "in the first frame");
    host.Start();
    return 0;
}
