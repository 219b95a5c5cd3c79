// The browser host: a WebGL2 canvas, the browser's animation frames, touch, mouse and keyboard input,
// and the frame order of FrameLoop.
//
// What it does: makes a WebGL2 context on the page's canvas (no alpha, no antialiasing, high
// performance), sizes the canvas's drawing buffer from its CSS size times the device pixel ratio
// (capped), runs one frame per animation frame with the same clock rules as the desktop, and turns
// touches (pointer ids 1 to 10, one per finger), the mouse (pointer 0) and the keyboard (WASD and
// arrows drive VirtualJoystickPointerId) into pointer events in drawing-buffer pixels, origin
// bottom-left. While the page is hidden no frame runs and game time stands still; on its return
// the pause handler is told, as the desktop does on a focus loss. While the page covers the canvas
// (its "turn your phone upright" notice on a phone held sideways) frames stop too, with nothing
// drawn and game time standing still, and play goes on when the notice goes; the music plays on and
// no pause screen comes. A change of the drawing size (a turn, a resize) cancels the fingers and the
// mouse button held through it, so the joystick never steers from where the old layout had it. On a
// WebGL context loss frames go on without drawing; on the restore the
// restore handler rebuilds the GPU side from what the CPU holds.
// What it does not: own the renderer or the game; the app installs a render function and handlers.
//
// Usage:
//   std::string error;
//   auto host = WebHost::Create(scene, {}, error);   // nullptr: no WebGL2 (the page says so)
//   host->SetRender([&] { renderer.Render(host->DrawableSize()); });
//   host->Start();                                  // returns; the browser calls the frames
//
// Errors: Create returns nullptr with a message and shows the page's notice when WebGL2 is missing;
// everything else is logged and play goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <emscripten/html5.h>

#include <glm/vec2.hpp>

#include "engine/host/FrameClock.h"
#include "engine/host/FrameLoop.h"
#include "engine/input/TouchTracker.h"
#include "engine/input/VirtualJoystickPointer.h"

namespace Engine {

class Scene;

struct WebHostDesc {
    std::string Canvas = "#canvas";
    // Phones report ratios of 3 and more; beyond 2 the extra pixels cost more than they show.
    float MaxPixelRatio = 2.f;
    VirtualJoystickDesc Joystick;
};

class WebHost {
public:
    static constexpr int MousePointerId = 0;

    static std::unique_ptr<WebHost> Create(Scene& scene, const WebHostDesc& desc, std::string& error);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void SetRender(FrameLoop::RenderFn render) { _render = std::move(render); }
    // Called before each frame with the number of the frame about to run, after input was taken.
    void SetBeforeFrame(std::function<void(int frame)> hook) { _beforeFrame = std::move(hook); }
    // Called with true when the page is hidden and false when it shows again. The host stops game
    // time while hidden and restores it on the return; a pause screen the handler brings up stops
    // it again until the player taps.
    void SetPauseHandler(std::function<void(bool paused)> handler) { _pauseHandler = std::move(handler); }
    // Called just before the page may go away for good (hidden, or unloading): save what must last.
    void SetHideHandler(std::function<void()> handler) { _hideHandler = std::move(handler); }
    void SetResizeHandler(std::function<void(glm::ivec2 drawable)> handler) {
        _resizeHandler = std::move(handler);
    }
    // Lost: every GL object is gone; drop them without GL calls. Restored: a fresh context is
    // current; rebuild every GPU resource. The game keeps running in between.
    void SetContextHandlers(std::function<void()> lost, std::function<void()> restored) {
        _contextLost = std::move(lost);
        _contextRestored = std::move(restored);
    }

    // Whether the frame just run drew the game's picture. Until one has, the page's loading screen
    // stays over the canvas (the renderer may spend frames building its programs); without a check,
    // the first frame hands over.
    void SetPictureReady(std::function<bool()> ready) { _pictureReady = std::move(ready); }

    // Hands the frames to the browser's animation frames; returns at once.
    void Start();
    // One frame: size, input, step, draw. Called by the browser after Start.
    void RunFrame();

    glm::ivec2 DrawableSize() const { return _drawable; }
    bool IsHidden() const { return _hidden; }
    bool IsCovered() const { return _covered; }
    bool IsContextLost() const { return _lost; }
    int FramesRun() const { return _framesRun; }
    int ContextRestores() const { return _restores; }
    // How the start went, on the page's clock (milliseconds since the navigation started): the end of
    // the first frame (the page's own work goes on from there), the end of the frame that drew the
    // game's first picture (-1 until then), the longest frame up to it and how many frames it took.
    struct StartupTimes {
        double FirstFrameMs = -1.0;
        double PictureMs = -1.0;
        double LongestFrameMs = 0.0;
        int Frames = 0;
    };
    const StartupTimes& Startup() const { return _startup; }
    // Heap allocations (Memory::HeapAllocationsMade) made outside RunFrame since the host was made:
    // by the page's callbacks into the game (input, visibility, a status read), not by a frame.
    uint64_t AllocationsBetweenFrames() const { return _allocationsBetween; }

    // Entry points of the page's own listeners (pagehide, visibilitychange, context events).
    void OnVisibility(bool hidden);
    void OnPageHide();
    void OnCovered(bool covered);
    void OnContextLost();
    void OnContextRestored();

private:
    WebHost(Scene& scene, const WebHostDesc& desc, int context);

    void InstallCallbacks();
    void RefreshSize();
    glm::vec2 CssToPixels(double x, double y) const;
    void ReleasePointers();
    void CancelPointers();
    void SetDirectionKey(int index, bool down);

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
    static EM_BOOL OnVisibilityChange(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    static EM_BOOL OnBlur(int type, const EmscriptenFocusEvent* event, void* self);
    static EM_BOOL OnContextEvent(int type, const void* reserved, void* self);

    Scene& _scene;
    WebHostDesc _desc;
    int _context = 0;
    FrameLoop::RenderFn _render;
    std::function<void(int)> _beforeFrame;
    std::function<void(bool)> _pauseHandler;
    std::function<void()> _hideHandler;
    std::function<void(glm::ivec2)> _resizeHandler;
    std::function<void()> _contextLost;
    std::function<void()> _contextRestored;
    std::function<bool()> _pictureReady;

    glm::ivec2 _drawable{1, 1};
    glm::vec2 _cssSize{1.f, 1.f};
    bool _hidden = false;
    bool _covered = false;
    bool _pausedByHide = false;
    float _scaleBeforeHide = 1.f;
    bool _lost = false;
    int _restores = 0;

    bool _mouseDown = false;
    glm::vec2 _mousePosition{0.f, 0.f};
    TouchTracker _touches;
    bool _directionKeys[8] = {};  // W, Up, S, Down, A, Left, D, Right
    VirtualJoystickPointer _joystick;

    FrameClock _clock;
    int _framesRun = 0;
    bool _pictureShown = false;
    StartupTimes _startup;
    uint64_t _allocationsBetween = 0;
    uint64_t _allocationsAtFrameEnd = 0;
};

}  // namespace Engine
