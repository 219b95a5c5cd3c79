#include "app/headless/HeadlessCamera.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <span>
#include <vector>

#include "app/headless/PngStream.h"
#include "engine/assets/Problems.h"
#if PELLOW_HAS_SDL
#include "engine/host/ProcessMemory.h"
#include "engine/platform/sdl/GlContext.h"
#endif
#include "game/GameBootstrap.h"

namespace Tessel::Pellow::App {

std::string HeadlessCamera::NumberedPath(const std::string& path, int n) {
    const std::filesystem::path p(path);
    std::filesystem::path numbered = p.parent_path() / (p.stem().string() + "-" + std::to_string(n));
    numbered += p.has_extension() ? p.extension() : std::filesystem::path(".png");
    return numbered.string();
}

std::string HeadlessCamera::SequencePath(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    return (std::filesystem::path(dir) / name).string();
}

#if PELLOW_HAS_SDL

HeadlessCamera::HeadlessCamera() = default;

HeadlessCamera::~HeadlessCamera() {
    // The renderer releases its GL objects in its own destructor, which runs after this body: the
    // context must be current for it.
    if (_gl) _gl->MakeCurrent();
}

bool HeadlessCamera::Open(GameBootstrap& game, glm::ivec2 size, RenderQuality quality) {
    std::string error;
    _gl = Engine::GlContext::Create(
        {.Width = size.x, .Height = size.y, .Hidden = true, .Offscreen = true, .VSync = false}, error);
    if (!_gl) {
        std::fprintf(
            stderr,
            "pellow: no offscreen GL for the pictures: %s; SDL_VIDEODRIVER=offscreen needs EGL "
            "and an OpenGL ES 3 driver (Mesa's), or run --headless without --screenshot and --shots\n",
            error.c_str());
        return false;
    }
    Engine::Problems problems;
    // One compile thread beside this one: headless runs (tests, the bot, screenshots) often run
    // several at once on few cores, and each further thread adds about 4 MB to the warm-up's peak.
    _renderer.SetCompileContexts([gl = _gl.get()] { return gl->CreateShared(); }, 1);
    // The same program cache as the window: a run after the first loads its programs instead of
    // compiling them, which takes less time and much less of the compilers' working memory.
    _renderer.SetProgramCache(GameRenderer::DefaultProgramCache());
    if (!_renderer.Init(game, _gl->DrawableSize(), problems, quality)) {
        problems.Print(std::cerr);
        _gl.reset();
        return false;
    }
    return true;
}

bool HeadlessCamera::Shoot(const std::string& path) {
    if (!_gl) return false;
    _gl->MakeCurrent();
    const glm::ivec2 size = _gl->DrawableSize();
    _renderer.Render(size);
    bool written = false;
    {
        std::error_code ec;
        if (const auto dir = std::filesystem::path(path).parent_path(); !dir.empty())
            std::filesystem::create_directories(dir, ec);
        // Read back and compressed a strip at a time: a whole read-back copy and a whole-picture
        // encoder would add several megabytes to the run's peak for each picture.
        PngStream png;
        written = png.Open(path, size.x, size.y);
        std::vector<uint8_t> strip;
        const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
        // GL's rows count from the bottom; the picture's from the top.
        for (int top = size.y; written && top > 0; top -= ReadBackRows) {
            const int rows = std::min(ReadBackRows, top);
            written = _gl->ReadPixels({0, top - rows, size.x, rows}, strip);
            for (int row = rows - 1; written && row >= 0; --row)
                written =
                    png.WriteRow(std::span(strip).subspan(static_cast<std::size_t>(row) * stride, stride));
        }
        written = written && png.Finish();
    }
    // The frame's driver work is done with: the allocator hands its pages back instead of keeping
    // them for the rest of the run.
    Engine::ProcessMemory::ReleaseFreeMemory();
    return written;
}

#else
// A build without the desktop backend has no GL context to draw offscreen with.
HeadlessCamera::HeadlessCamera() = default;
HeadlessCamera::~HeadlessCamera() = default;
bool HeadlessCamera::Open(GameBootstrap&, glm::ivec2, RenderQuality) {
    std::fprintf(stderr, "pellow: this build has no offscreen GL for screenshots\n");
    return false;
}
bool HeadlessCamera::Shoot(const std::string&) {
    return false;
}
#endif

}  // namespace Tessel::Pellow::App
