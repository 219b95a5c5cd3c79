#include "engine/platform/web/WebHost.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/input/Keyboard.h"
#include "engine/input/PointerQueue.h"
#include "engine/jobs/Memory.h"
#include "engine/platform/web/WebPage.h"

namespace Engine {
namespace {

WebHost* s_host = nullptr;  // the page has one canvas and one host

enum DirectionKey { KeyW, KeyUp, KeyS, KeyDown, KeyA, KeyLeft, KeyD, KeyRight };

// Physical key positions (KeyboardEvent.code), so WASD stays WASD on any keyboard layout.
int DirectionKeyOf(const char* code) {
    static constexpr struct {
        const char* Code;
        int Key;
    } Keys[] = {{"KeyW", KeyW}, {"ArrowUp", KeyUp},     {"KeyS", KeyS}, {"ArrowDown", KeyDown},
                {"KeyA", KeyA}, {"ArrowLeft", KeyLeft}, {"KeyD", KeyD}, {"ArrowRight", KeyRight}};
    for (const auto& k : Keys)
        if (std::strcmp(code, k.Code) == 0) return k.Key;
    return -1;
}

void Push(const PointerEvent& event) {
    PointerQueue::Push(event);
}

void MainLoop(void* self) {
    static_cast<WebHost*>(self)->RunFrame();
}

}  // namespace

std::unique_ptr<WebHost> WebHost::Create(Scene& scene, const WebHostDesc& desc, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;  // the page must never show through the picture
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.enableExtensionsByDefault = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(desc.Canvas.c_str(), &attributes);
    if (context <= 0) {
        error = "this browser has no WebGL2 (context creation failed with " + std::to_string(context) + ")";
        WebPage::ShowNotice(
            "This game needs WebGL 2, which this browser does not offer or has turned off. "
            "Try an up-to-date Chrome, Firefox or Safari, or enable hardware acceleration.");
        return nullptr;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "could not make the WebGL2 context current";
        return nullptr;
    }
    return std::unique_ptr<WebHost>(new WebHost(scene, desc, context));
}

WebHost::WebHost(Scene& scene, const WebHostDesc& desc, int context)
    : _scene(scene),
      _desc(desc),
      _context(context),
      _joystick(desc.Joystick),
      _allocationsAtFrameEnd(Memory::HeapAllocationsMade()) {
    s_host = this;
    RefreshSize();
    InstallCallbacks();
    WebPage::InstallPageHooks();
}

WebHost::~WebHost() {
    emscripten_cancel_main_loop();
    if (_pausedByHide) Time::SetTimeScale(_scaleBeforeHide);
    const char* canvas = _desc.Canvas.c_str();
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseleave_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_webgl_destroy_context(_context);
    if (s_host == this) s_host = nullptr;
}

void WebHost::InstallCallbacks() {
    const char* canvas = _desc.Canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, &WebHost::OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, &WebHost::OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, &WebHost::OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, &WebHost::OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, &WebHost::OnMouse);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, &WebHost::OnMouse);
    emscripten_set_mouseup_callback(canvas, this, EM_TRUE, &WebHost::OnMouse);
    emscripten_set_mouseleave_callback(canvas, this, EM_TRUE, &WebHost::OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebHost::OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebHost::OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, &WebHost::OnVisibilityChange);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebHost::OnBlur);
    emscripten_set_webglcontextlost_callback(canvas, this, EM_TRUE, &WebHost::OnContextEvent);
    emscripten_set_webglcontextrestored_callback(canvas, this, EM_TRUE, &WebHost::OnContextEvent);
}

void WebHost::Start() {
    // 0 frames per second: the browser's animation frames pace the loop; `false`: return to the
    // caller rather than unwinding, so objects on main's stack would live on (they must not be
    // needed: the app keeps what the frames use in static storage).
    emscripten_set_main_loop_arg(&MainLoop, this, 0, EM_FALSE);
}

void WebHost::RefreshSize() {
    double cssW = 0.0, cssH = 0.0;
    if (emscripten_get_element_css_size(_desc.Canvas.c_str(), &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssW <= 0.0 || cssH <= 0.0)
        return;  // not laid out yet (or display: none): keep the last size
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0,
                                    static_cast<double>(std::max(_desc.MaxPixelRatio, 1.f)));
    const glm::ivec2 drawable{std::max(1, static_cast<int>(std::lround(cssW * ratio))),
                              std::max(1, static_cast<int>(std::lround(cssH * ratio)))};
    _cssSize = {static_cast<float>(cssW), static_cast<float>(cssH)};
    if (drawable == _drawable) return;
    _drawable = drawable;
    // A turned phone or a resized window lays the screen out anew: a finger held through it would steer
    // the joystick from where it was, no longer under the thumb. It lets go (clicking nothing), and the
    // next touch places it afresh.
    if (_framesRun > 0) CancelPointers();
    emscripten_set_canvas_element_size(_desc.Canvas.c_str(), drawable.x, drawable.y);
    if (_resizeHandler) _resizeHandler(_drawable);
}

glm::vec2 WebHost::CssToPixels(double x, double y) const {
    // Event positions come in CSS pixels from the canvas's top-left corner; the picture and the UI
    // work in drawing-buffer pixels from the bottom-left.
    const glm::vec2 scale = glm::vec2(_drawable) / _cssSize;
    return {static_cast<float>(x) * scale.x,
            static_cast<float>(_drawable.y) - static_cast<float>(y) * scale.y};
}

EM_BOOL WebHost::OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    auto& host = *static_cast<WebHost*>(self);
    WebPage::ResumeAudio();
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        const glm::vec2 position =
            host.CssToPixels(static_cast<double>(touch.targetX), static_cast<double>(touch.targetY));
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                host._touches.Down({0, touch.identifier}, position, &Push);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                host._touches.Move({0, touch.identifier}, position, &Push);
                break;
            case EMSCRIPTEN_EVENT_TOUCHCANCEL:  // the browser took the finger: no tap, no click
                host._touches.Cancel({0, touch.identifier}, position, &Push);
                break;
            default:
                host._touches.Up({0, touch.identifier}, position, &Push);
                break;
        }
    }
    // Handled: no scrolling, no zoom, and no copied mouse events after the touch.
    return EM_TRUE;
}

EM_BOOL WebHost::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto& host = *static_cast<WebHost*>(self);
    const glm::vec2 position =
        host.CssToPixels(static_cast<double>(event->targetX), static_cast<double>(event->targetY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            WebPage::ResumeAudio();
            if (event->button != 0 || host._mouseDown) return EM_FALSE;
            host._mouseDown = true;
            host._mousePosition = position;
            PointerQueue::Push({PointerEventType::Down, MousePointerId, position});
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (!host._mouseDown || position == host._mousePosition) return EM_FALSE;
            host._mousePosition = position;
            PointerQueue::Push({PointerEventType::Drag, MousePointerId, position});
            return EM_TRUE;
        default:  // up, or the mouse left the canvas with the button held
            if (type == EMSCRIPTEN_EVENT_MOUSEUP && event->button != 0) return EM_FALSE;
            if (!host._mouseDown) return EM_FALSE;
            host._mouseDown = false;
            host._mousePosition = position;
            PointerQueue::Push({PointerEventType::Up, MousePointerId, position});
            return EM_TRUE;
    }
}

void WebHost::SetDirectionKey(int index, bool down) {
    _directionKeys[index] = down;
    using Key = VirtualJoystickPointer::Key;
    auto held = [&](int a, int b) { return _directionKeys[a] || _directionKeys[b]; };
    _joystick.SetKey(Key::Up, held(KeyW, KeyUp));
    _joystick.SetKey(Key::Down, held(KeyS, KeyDown));
    _joystick.SetKey(Key::Left, held(KeyA, KeyLeft));
    _joystick.SetKey(Key::Right, held(KeyD, KeyRight));
}

EM_BOOL WebHost::OnKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
    auto& host = *static_cast<WebHost*>(self);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (down) WebPage::ResumeAudio();
    // Leave the browser's own shortcuts (reload, zoom, developer tools) alone.
    if (event->ctrlKey || event->metaKey || event->altKey) return EM_FALSE;
    if (!event->repeat) {
        if (std::strcmp(event->code, "Space") == 0) Keyboard::SetKeyDown(Key::Space, down);
        if (std::strcmp(event->code, "Enter") == 0) Keyboard::SetKeyDown(Key::Return, down);
        if (std::strcmp(event->code, "F3") == 0) Keyboard::SetKeyDown(Key::F3, down);  // the debug overlay
    }
    const int index = DirectionKeyOf(event->code);
    if (index >= 0) host.SetDirectionKey(index, down);
    // Arrows and space would scroll the page, and F3 would open the browser's search.
    return index >= 0 || std::strcmp(event->code, "Space") == 0 || std::strcmp(event->code, "F3") == 0;
}

EM_BOOL WebHost::OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
    static_cast<WebHost*>(self)->OnVisibility(event->hidden != 0);
    return EM_FALSE;
}

EM_BOOL WebHost::OnBlur(int, const EmscriptenFocusEvent*, void* self) {
    // Releases that happen while another window has the focus never reach the page.
    static_cast<WebHost*>(self)->ReleasePointers();
    return EM_FALSE;
}

EM_BOOL WebHost::OnContextEvent(int type, const void*, void* self) {
    auto& host = *static_cast<WebHost*>(self);
    if (type == EMSCRIPTEN_EVENT_WEBGLCONTEXTLOST)
        host.OnContextLost();
    else
        host.OnContextRestored();
    // For the loss: tells the browser we can restore (without it the context never comes back).
    return EM_TRUE;
}

void WebHost::CancelPointers() {
    if (_mouseDown) {
        _mouseDown = false;
        PointerQueue::Push({PointerEventType::Cancel, MousePointerId, _mousePosition});
    }
    _touches.ReleaseAll([](const PointerEvent& event) {
        PointerQueue::Push({PointerEventType::Cancel, event.PointerId, event.Position});
    });
}

void WebHost::ReleasePointers() {
    if (_mouseDown) {
        _mouseDown = false;
        PointerQueue::Push({PointerEventType::Up, MousePointerId, _mousePosition});
    }
    _touches.ReleaseAll(&Push);
    std::fill(std::begin(_directionKeys), std::end(_directionKeys), false);
    _joystick.ReleaseAll();
    Keyboard::Clear();
}

void WebHost::OnVisibility(bool hidden) {
    if (hidden == _hidden) return;
    _hidden = hidden;
    if (hidden) {
        ReleasePointers();
        // The next animation frame may be long in coming, and the tab may be discarded meanwhile.
        if (!_pausedByHide) {
            _pausedByHide = true;
            _scaleBeforeHide = Time::TimeScale();
            Time::SetTimeScale(0.f);
        }
        WebPage::SuspendAudio(true);
        if (_hideHandler) _hideHandler();
        if (_pauseHandler) _pauseHandler(true);
        Log::Info("page hidden: game paused");
    } else {
        WebPage::SuspendAudio(false);
        // The time spent hidden is no frame time.
        _clock.Restart();
        if (_pausedByHide) {
            _pausedByHide = false;
            // A pause screen asked for by the handler stops time again on the coming frame and
            // resumes on the player's tap; without one, play simply goes on.
            Time::SetTimeScale(_scaleBeforeHide);
        }
        if (_pauseHandler) _pauseHandler(false);
        Log::Info("page shown again");
    }
}

void WebHost::OnPageHide() {
    // pagehide also comes without a visibility change (navigation, bfcache): save all the same.
    if (_hideHandler) _hideHandler();
}

void WebHost::OnCovered(bool covered) {
    if (covered == _covered) return;
    _covered = covered;
    // A finger held while the phone turns must not steer on once the notice goes.
    if (covered) ReleasePointers();
    Log::Info(covered ? "canvas covered by the page's notice: frames stop" : "canvas shown again");
}

void WebHost::OnContextLost() {
    if (_lost) return;
    _lost = true;
    Log::Warning("WebGL context lost; the game goes on and redraws once the browser restores it");
    if (_contextLost) _contextLost();
}

void WebHost::OnContextRestored() {
    if (!_lost) return;
    _lost = false;
    ++_restores;
    emscripten_webgl_make_context_current(_context);
    // The restored context starts without the extensions the old one had turned on.
    WebPage::ReenableGlExtensions();
    Log::Info("WebGL context restored; rebuilding the GPU resources");
    if (_contextRestored) _contextRestored();
}

void WebHost::RunFrame() {
    // What the page's callbacks allocated since the last frame ended is theirs, not this frame's.
    _allocationsBetween += Memory::HeapAllocationsMade() - _allocationsAtFrameEnd;
    struct FrameEnd {
        WebHost& Host;
        ~FrameEnd() { Host._allocationsAtFrameEnd = Memory::HeapAllocationsMade(); }
    } frameEnd{*this};
    // A hidden page gets no animation frames in real browsers; should one come, it stays idle.
    if (_hidden) return;
    RefreshSize();
    // Under the page's notice nothing can be seen or steered: no step, no drawing. The first frame
    // still runs, so the game is loaded and ready behind the notice.
    if (_covered && _framesRun > 0) {
        _clock.Restart();
        return;
    }
    const double began = emscripten_get_now();
    _joystick.Update(glm::vec2(_drawable), &PointerQueue::Push);
    if (_beforeFrame) _beforeFrame(Time::FrameCount() + 1);
    static const FrameLoop::RenderFn NoRender;
    FrameLoop::Step(_scene, _clock.Tick(began / 1000.0), _lost ? NoRender : _render);
    ++_framesRun;
    if (_pictureShown) return;
    const double ended = emscripten_get_now();
    _startup.LongestFrameMs = std::max(_startup.LongestFrameMs, ended - began);
    if (_framesRun == 1) _startup.FirstFrameMs = ended;
    if (_lost || (_pictureReady && !_pictureReady())) return;
    _pictureShown = true;
    _startup.PictureMs = ended;
    _startup.Frames = _framesRun;
    WebPage::FirstFrameShown();
}

}  // namespace Engine

// Called by the page's own listeners (web/pellow_library.js).
extern "C" {
EMSCRIPTEN_KEEPALIVE void pellow_web_on_page_hide() {
    if (Engine::s_host) Engine::s_host->OnPageHide();
}
EMSCRIPTEN_KEEPALIVE void pellow_web_on_covered(int covered) {
    if (Engine::s_host) Engine::s_host->OnCovered(covered != 0);
}
}
