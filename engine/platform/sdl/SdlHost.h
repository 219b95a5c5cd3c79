// The desktop host: an SDL window with a GL ES 3 context, real frame times, touch, mouse, keyboard
// and game-controller input, and the frame order of FrameLoop.
//
// What it does: opens a resizable, high-DPI aware window (portrait 9:16 by default), polls SDL events
// once per frame and turns them into pointer events on PointerQueue (pixels of the drawable, origin
// bottom-left; the mouse is pointer 0, fingers 1 to 10, the keyboard and the controller's left stick
// drive VirtualJoystickPointerId), measures each frame with SDL's performance counter, stops game time
// (time scale 0) while the window is minimised, hidden or unfocused, toggles fullscreen on F11 or
// Alt+Enter, quits on window close, Escape, SIGINT or SIGTERM, and writes PNG screenshots of the
// picture it presents.
// What it does not: own the renderer or the game. The app installs a render function, and a resize
// and a pause handler if it wants them.
//
// Usage:
//   std::string error;
//   auto host = SdlHost::Create(scene, SdlHostDesc::FromOptions(options), error);
//   if (!host) { ...; error names the video driver and SDL's reason }
//   Gfx::GlDevice device(host->DrawableSize());
//   host->SetResizeHandler([&](glm::ivec2 size) { device.SetBackbufferSize(size); });
//   host->SetRender([&] { pipeline.Render(); });
//   host->Run(options.Frames);                 // 0 = until the player quits
//
// Errors: Create returns nullptr with a message; a screenshot that cannot be written, a fullscreen
// switch the driver refuses and a controller that will not open are logged and play goes on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/host/FrameClock.h"
#include "engine/host/FrameLoop.h"
#include "engine/input/TouchTracker.h"
#include "engine/input/VirtualJoystickPointer.h"

union SDL_Event;
struct _SDL_GameController;  // NOLINT(bugprone-reserved-identifier): SDL's own name, declared without its
                             // header

namespace Engine {

class GlContext;
class Scene;
struct HostOptions;

// Defaults: a visible 540x960 window titled "Pellow" with vsync, windowed, no screenshot.
struct SdlHostDesc {
    int Width = 540;  // window size in screen points
    int Height = 960;
    std::string Title = "Pellow";
    bool Fullscreen = false;
    bool Hidden = false;
    // SDL's "offscreen" video driver (hidden, no display needed) unless SDL_VIDEODRIVER names another.
    bool Offscreen = false;
    bool VSync = true;
    // Written after the last frame that Run draws (its frame limit, or the frame that saw the quit).
    std::string ScreenshotPath;
    VirtualJoystickDesc Joystick;

    static SdlHostDesc FromOptions(const HostOptions& options);
};

class SdlHost {
public:
    // Highest number of fingers tracked at once; more are ignored until one lifts.
    static constexpr int MaxFingers = TouchTracker::MaxTouches;
    static constexpr int MousePointerId = 0;
    static constexpr int FirstFingerPointerId = TouchTracker::FirstPointerId;

    // Nullptr on failure, with `error` naming the video driver and the SDL reason.
    static std::unique_ptr<SdlHost> Create(Scene& scene, const SdlHostDesc& desc, std::string& error);
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void SetRender(FrameLoop::RenderFn render) { _render = std::move(render); }
    // Called before each frame with the number of the frame about to run, after input was polled.
    void SetBeforeFrame(std::function<void(int frame)> hook) { _beforeFrame = std::move(hook); }
    // Called with true when the window is minimised, hidden or loses the focus and false when it is
    // back.
    // Without a handler the host stops game time itself meanwhile; with one, the handler owns game
    // time (a pause screen stops it and resumes on the player's tap, not on the focus coming back).
    void SetPauseHandler(std::function<void(bool paused)> handler) { _pauseHandler = std::move(handler); }
    // Called with the new drawable size in pixels when the window's size or pixel density changes.
    void SetResizeHandler(std::function<void(glm::ivec2 drawable)> handler) {
        _resizeHandler = std::move(handler);
    }

    // Polls events, runs one frame and presents it. False once a quit was asked for (the frame that
    // saw the request still runs, so its picture can be saved).
    bool RunFrame();
    // Runs frames until a quit, or until `frames` frames when it is above 0. Returns the frames run.
    int Run(int frames = 0);

    void RequestQuit() { _quit = true; }
    bool QuitRequested() const { return _quit; }
    bool IsPaused() const { return _paused; }
    bool IsFullscreen() const { return _fullscreen; }
    void SetFullscreen(bool on);
    // Writes a PNG of the next frame drawn, after its rendering and before it is presented.
    void RequestScreenshot(std::string path) { _screenshotRequest = std::move(path); }

    glm::ivec2 DrawableSize() const { return _drawable; }
    glm::ivec2 WindowSize() const { return _windowSize; }
    int FramesRun() const { return _framesRun; }
    GlContext& Context() { return *_gl; }
    VirtualJoystickPointer& Joystick() { return _joystick; }

private:
    SdlHost(Scene& scene, const SdlHostDesc& desc, std::unique_ptr<GlContext> gl);

    void PollEvents();
    void HandleEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    void HandleKey(const SDL_Event& event, bool down);
    void HandleFinger(const SDL_Event& event);
    void OpenController(int deviceIndex);
    void CloseController(int32_t instanceId);
    void RefreshSizes();
    void UpdatePause();
    // Ends every pointer that is down, so a gesture never hangs across a focus loss.
    void ReleasePointers();
    float MeasureFrame();
    bool WriteScreenshot(const std::string& path);

    glm::vec2 MouseToPixels(int x, int y) const;
    glm::vec2 TouchToPixels(float x, float y) const;

    Scene& _scene;
    SdlHostDesc _desc;
    std::unique_ptr<GlContext> _gl;
    uint32_t _windowId = 0;
    bool _controllerSubsystem = false;
    _SDL_GameController* _controller = nullptr;
    int32_t _controllerId = -1;
    glm::vec2 _stick{0.f, 0.f};

    FrameLoop::RenderFn _render;
    std::function<void(int)> _beforeFrame;
    std::function<void(bool)> _pauseHandler;
    std::function<void(glm::ivec2)> _resizeHandler;

    glm::ivec2 _windowSize{0, 0};
    glm::ivec2 _drawable{0, 0};
    bool _fullscreen = false;
    bool _quit = false;
    bool _focused = true;
    bool _minimised = false;
    bool _hidden = false;
    bool _paused = false;
    float _scaleBeforePause = 1.f;

    bool _mouseDown = false;
    glm::vec2 _mousePosition{0.f, 0.f};
    TouchTracker _fingers;
    std::array<bool, 8> _directionKeys{};  // W, Up, S, Down, A, Left, D, Right
    VirtualJoystickPointer _joystick;

    FrameClock _clock;
    int _framesRun = 0;
    int _framesLeft = 0;  // frames Run still has to go; 0 without a limit
    std::string _screenshotRequest;
    bool _finalScreenshotTaken = false;
    std::vector<uint8_t> _pixels;
};

}  // namespace Engine
