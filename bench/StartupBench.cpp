// Start-up to the first frame and to the first play frame, as the game starts on a 540 x 960 screen:
// load the content, make the GL context and the renderer, show the loading picture (the first
// frame), build every program, draw the first play frame. Each run is a fresh process:
//   cold: an empty driver shader cache (MESA_SHADER_CACHE_DIR) and an empty program cache;
//   warm: both caches as the previous run left them.
// Prints the median, minimum and maximum of each over the runs.
//
//   StartupBench [--runs N] [--threads N] [--programs] [--play N]
//     --runs N      runs of each (default 5)
//     --threads N   compile threads of the warm-up (default: what the game uses on this machine;
//                   0 builds everything on the render thread)
//     --programs    also lists each program of the last cold run: build and translate time, and
//                   the first play frame's first draws
//     --play N      after the start, the bot plays N levels (the flame, the shops, the teleport, the
//                   level's end), drawn every few frames; lists each program's first draw in each
//                   state after the first play frame in the last cold run, the slowest first, with
//                   whether the warm-up had translated it for that state
//
// Finds the source tree (assets and shaders) from PELLOW_SOURCE_ROOT, or by walking up from the
// executable and the working directory. Exit code 1 when a run fails.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "app/GameRenderer.h"
#include "app/autoplay/AutoplayRunner.h"
#include "bench/BenchSupport.h"
#include "engine/assets/AssetRoot.h"
#include "engine/base/Random.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlDevice.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/platform/sdl/GlContext.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/GameBootstrap.h"

namespace {

constexpr int Width = 540, Height = 960;

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The measured start, in a process of its own. Prints "first <ms> play <ms> programs <n> cached <n>"
// with times counted from `startMs` (the parent's clock just before it started this process).
int Child(double startMs, const std::filesystem::path& programCache, int threads, int playLevels) {
    const std::filesystem::path source = Bench::FindSourceTree();
    if (source.empty()) {
        std::fprintf(stderr,
                     "StartupBench: no source tree with assets/ and shaders/ (set PELLOW_SOURCE_ROOT)\n");
        return 1;
    }
    Engine::AssetRoot::SetRoot(source / "assets");
    Engine::EngineShaders::SetRoot(source / "shaders");
    Engine::Random::InitState(7);
    Engine::SeedGuids(7);
    Engine::JobScheduler::Init(0);
    std::string error;
    // The context the game's headless pictures use (SDL's offscreen driver), with its shared
    // contexts for the warm-up.
    auto gl = Engine::GlContext::Create(
        {.Width = Width, .Height = Height, .Hidden = true, .Offscreen = true, .VSync = false}, error);
    if (!gl) {
        std::fprintf(stderr, "StartupBench: %s\n", error.c_str());
        return 1;
    }
    int code = 0;
    {
        Engine::Scene scene;
        Tessel::Pellow::GameBootstrap game(scene);
        Engine::Problems problems;
        if (!game.Load(problems)) {
            std::fprintf(stderr, "StartupBench: %s\n", problems.ToString().c_str());
            return 1;
        }
        Engine::Gfx::Camera::SetScreenSize({Width, Height});
        Engine::UI::EventSystem events;
        events.Install();
        game.Start();
        Engine::HeadlessHost host(scene);
        Tessel::Pellow::App::GameRenderer renderer;
        renderer.SetProgramCache(programCache);
        renderer.SetCompileContexts([&gl] { return gl->CreateShared(); }, threads);
        if (!renderer.Init(game, {Width, Height}, problems, Tessel::Pellow::App::RenderQuality::Full)) {
            std::fprintf(stderr, "StartupBench: %s\n", problems.ToString().c_str());
            return 1;
        }
        host.RunFrame();
        renderer.Present({Width, Height});
        glFinish();
        const double first = NowMs() - startMs;
        host.RunFrame();
        // Present warms up before its first picture of the game; timed apart here.
        renderer.WarmUp({Width, Height});
        const double warmedUp = NowMs() - startMs;
        renderer.Present({Width, Height});
        glFinish();
        const double play = NowMs() - startMs;
        // A later frame, for what the first one would cost with nothing left to translate.
        host.RunFrame();
        renderer.Present({Width, Height});
        glFinish();
        const double later = NowMs() - startMs - play;
        std::printf("phases %.1f %.1f %.1f\n", warmedUp - first, play - warmedUp, later);
        auto* device = dynamic_cast<Engine::Gfx::GlDevice*>(renderer.Device());
        if (device)
            for (const Engine::Gfx::ProgramBuildTime& t : device->ProgramBuildTimes())
                std::printf("program %.1f %.1f %d %s\n", t.BuildMs, t.TranslateMs, t.States, t.Label.c_str());
        std::printf("first %.1f play %.1f programs %d cached %d\n", first, play,
                    device ? device->CompiledProgramCount() : 0, device ? device->CachedProgramLoads() : 0);
        // The first play frame's first draws: where it waits for translations still.
        if (device)
            for (const Engine::Gfx::FirstDraw& d : device->FirstDraws())
                if (d.AfterWarmUp) std::printf("frame %.2f %d %s\n", d.Ms, d.Primed ? 1 : 0, d.Label.c_str());
        if (playLevels > 0 && device) {
            const size_t before = device->FirstDraws().size();
            Tessel::Pellow::App::AutoplayRunner runner(host, game, nullptr);
            int frame = 0;
            if (!runner.Run({.Levels = playLevels, .ShouldStop = [&] {
                                 if (++frame % 8 == 0) renderer.Present({Width, Height});
                                 return false;
                             }})) {
                std::fprintf(stderr, "StartupBench: autoplay: %s\n", runner.Failure().c_str());
                code = 1;
            }
            const auto& draws = device->FirstDraws();
            for (size_t i = before; i < draws.size(); ++i)
                std::printf("draw %.2f %d %s\n", draws[i].Ms, draws[i].Primed ? 1 : 0,
                            draws[i].Label.c_str());
        }
        renderer.Shutdown();
        events.Uninstall();
        game.Stop();
        scene.Clear();
    }
    Engine::JobScheduler::Shutdown();
    return code;
}

struct Result {
    double First = 0, Play = 0;
    int Programs = 0, Cached = 0;
    std::vector<std::string> ProgramLines;  // "build translate states label"
    std::vector<std::string> DrawLines;     // "ms primed label"
    std::vector<std::string> FrameLines;    // the same, of the first play frame
    double WarmUp = 0, FirstPlayFrame = 0, LaterFrame = 0;
};

// Runs the child with both caches under `caches`; false when it failed.
bool RunOnce(const char* self, const std::filesystem::path& caches, int threads, int playLevels,
             Result& out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    std::error_code ec;
    std::filesystem::create_directories(caches / "mesa", ec);
    const std::string start = std::to_string(NowMs());
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("MESA_SHADER_CACHE_DIR", (caches / "mesa").c_str(), 1);
        unsetenv("MESA_SHADER_CACHE_DISABLE");
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("PELLOW_ANALYTICS_CONSENT", "0", 1);
        const std::string threadCount = std::to_string(threads);
        const std::string levels = std::to_string(playLevels);
        execl(self, self, "--child", start.c_str(), (caches / "programs").c_str(), threadCount.c_str(),
              levels.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    out.ProgramLines.clear();
    out.DrawLines.clear();
    out.FrameLines.clear();
    for (size_t line = 0; line < text.size();) {
        const size_t end = std::min(text.find('\n', line), text.size());
        if (text.compare(line, 8, "program ") == 0)
            out.ProgramLines.push_back(text.substr(line + 8, end - line - 8));
        else if (text.compare(line, 5, "draw ") == 0)
            out.DrawLines.push_back(text.substr(line + 5, end - line - 5));
        else if (text.compare(line, 6, "frame ") == 0)
            out.FrameLines.push_back(text.substr(line + 6, end - line - 6));
        line = end + 1;
    }
    if (const size_t phases = text.rfind("phases "); phases != std::string::npos)
        std::sscanf(text.c_str() + phases, "phases %lf %lf %lf", &out.WarmUp, &out.FirstPlayFrame,
                    &out.LaterFrame);
    const size_t at = text.rfind("first ");
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at, "first %lf play %lf programs %d cached %d", &out.First, &out.Play,
                       &out.Programs, &out.Cached) == 4;
}

std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return Child(std::atof(argv[2]), argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    int runs = 5;
    int threads = Tessel::Pellow::App::GameRenderer::DefaultCompileThreads();
    bool listPrograms = false;
    int playLevels = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::max(0, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--programs") == 0) {
            listPrograms = true;
        } else if (std::strcmp(argv[i], "--play") == 0 && i + 1 < argc) {
            playLevels = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: StartupBench [--runs N] [--threads N] [--programs] [--play N]\n");
            return 2;
        }
    }
    std::vector<std::string> coldPrograms, coldDraws, coldFrame, phaseLines;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("pellow-startup-" + std::to_string(getpid()));
    std::printf("start-up at %d x %d, %d runs each, %d compile threads; times from process start, ms\n",
                Width, Height, runs, threads);
    std::printf("%-6s %10s %10s %10s %10s %10s %10s %9s %7s\n", "cache", "first", "min", "max", "play", "min",
                "max", "programs", "cached");
    bool ok = true;
    for (const bool warm : {false, true}) {
        std::vector<double> first, play, warmUp, firstFrame, laterFrame;
        Result r;
        const std::filesystem::path warmDir = root / "warm";
        if (warm) {
            // Fill the caches once; the timed runs start from them.
            std::filesystem::remove_all(warmDir);
            ok = RunOnce(argv[0], warmDir, threads, 0, r) && ok;
        }
        for (int i = 0; i < runs; ++i) {
            const std::filesystem::path dir = warm ? warmDir : root / ("cold-" + std::to_string(i));
            if (!warm) std::filesystem::remove_all(dir);
            if (!RunOnce(argv[0], dir, threads, warm ? 0 : playLevels, r)) {
                ok = false;
                continue;
            }
            if (!warm) {
                coldPrograms = r.ProgramLines;
                coldDraws = r.DrawLines;
                coldFrame = r.FrameLines;
            }
            first.push_back(r.First);
            play.push_back(r.Play);
            warmUp.push_back(r.WarmUp);
            firstFrame.push_back(r.FirstPlayFrame);
            laterFrame.push_back(r.LaterFrame);
        }
        if (first.empty()) continue;
        std::printf("%-6s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %9d %7d\n", warm ? "warm" : "cold",
                    Median(first), *std::min_element(first.begin(), first.end()),
                    *std::max_element(first.begin(), first.end()), Median(play),
                    *std::min_element(play.begin(), play.end()), *std::max_element(play.begin(), play.end()),
                    r.Programs, r.Cached);
        phaseLines.push_back(std::string(warm ? "warm" : "cold") + ": warm-up " + Fixed(Median(warmUp)) +
                             " ms, first play frame " + Fixed(Median(firstFrame)) + " ms, a later frame " +
                             Fixed(Median(laterFrame)) + " ms (medians)");
    }
    for (const std::string& line : phaseLines)
        std::printf("%s\n", line.c_str());
    if (listPrograms) {
        // The slowest first: which programs a cold start waits for.
        std::sort(coldPrograms.begin(), coldPrograms.end(), [](const std::string& a, const std::string& b) {
            return std::atof(a.c_str()) + std::atof(a.c_str() + a.find(' ')) >
                   std::atof(b.c_str()) + std::atof(b.c_str() + b.find(' '));
        });
        std::printf("\nprograms of the last cold run (wall ms on their thread)\n%8s %10s %7s  %s\n", "build",
                    "translate", "states", "program");
        for (const std::string& line : coldPrograms) {
            double build = 0, translate = 0;
            int states = 0, used = 0;
            if (std::sscanf(line.c_str(), "%lf %lf %d %n", &build, &translate, &states, &used) >= 3)
                std::printf("%8.1f %10.1f %7d  %s\n", build, translate, states, line.c_str() + used);
        }
    }
    // First draws, the slowest first: each program's first draw in each state, "ms primed label".
    const auto listDraws = [](std::vector<std::string> lines, const std::string& what) {
        std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return std::atof(a.c_str()) > std::atof(b.c_str());
        });
        double total = 0;
        int unprimed = 0;
        for (const std::string& line : lines) {
            total += std::atof(line.c_str());
            unprimed += line.find(" 0 ") != std::string::npos ? 1 : 0;
        }
        std::printf(
            "\n%s: %zu first draws, %.1f ms in all, %d in states the warm-up did not translate\n"
            "%8s %7s  %s\n",
            what.c_str(), lines.size(), total, unprimed, "ms", "primed", "program");
        for (const std::string& line : lines) {
            double ms = 0;
            int primed = 0, used = 0;
            if (std::sscanf(line.c_str(), "%lf %d %n", &ms, &primed, &used) >= 2 && ms >= 1.0)
                std::printf("%8.1f %7s  %s\n", ms, primed ? "yes" : "no", line.c_str() + used);
        }
    };
    if (listPrograms) listDraws(coldFrame, "the first play frame of the last cold run");
    if (playLevels > 0)
        listDraws(coldDraws, "in play after the first play frame, last cold run, " +
                                 std::to_string(playLevels) + " levels");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (!ok) std::fprintf(stderr, "StartupBench: a run failed\n");
    return ok ? 0 : 1;
}
