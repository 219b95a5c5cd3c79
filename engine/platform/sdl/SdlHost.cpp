/*
 * Runs a scene in an SDL window: RunFrame polls events, decides on pausing, updates the joystick,
 * steps the frame loop, then saves any screenshot due and swaps the buffers. Mouse and finger
 * positions become drawable pixels measured from the bottom left and go to PointerQueue, which is
 * also where the joystick pushes what it makes of keys and stick. Window events mostly set flags
 * that UpdatePause and RunFrame read after polling. Run repeats RunFrame until a quit or a frame
 * limit.
 */
#include "engine/platform/sdl/SdlHost.h"

#include "engine/input/Keyboard.h"

#include <SDL.h>

#include <algorithm>

#include <glm/common.hpp>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/gfx/ImageIo.h"
#include "engine/host/HostOptions.h"
#include "engine/host/QuitSignal.h"
#include "engine/input/PointerQueue.h"
#include "engine/platform/sdl/GlContext.h"

namespace Engine {
namespace {

// While minimised nothing is drawn, so without this the loop would spin at full speed.
constexpr int MinimisedWaitMs = 50;

// Direction keys by physical position (scancodes), so WASD stays WASD on any keyboard layout.
enum DirectionKey { KeyW, KeyUp, KeyS, KeyDown, KeyA, KeyLeft, KeyD, KeyRight, DirectionKeyCount };

// Gives each physical key its own index into _directionKeys, so HandleKey can tell when both keys
// of one direction are held; -1 marks any other key.
int DirectionKeyOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_W:
            return KeyW;
        case SDL_SCANCODE_UP:
            return KeyUp;
        case SDL_SCANCODE_S:
            return KeyS;
        case SDL_SCANCODE_DOWN:
            return KeyDown;
        case SDL_SCANCODE_A:
            return KeyA;
        case SDL_SCANCODE_LEFT:
            return KeyLeft;
        case SDL_SCANCODE_D:
            return KeyD;
        case SDL_SCANCODE_RIGHT:
            return KeyRight;
        default:
            return -1;
    }
}

float AxisValue(Sint16 raw) {
    // Sint16 goes down to -32768, which would give about -1.00003; the clamp brings it to -1.
    return std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f);
}

}  // namespace

SdlHostDesc SdlHostDesc::FromOptions(const HostOptions& options) {
    SdlHostDesc desc;
    desc.Width = options.Width;
    desc.Height = options.Height;
    desc.Fullscreen = options.Fullscreen;
    desc.ScreenshotPath = options.ScreenshotPath;
    return desc;
}

std::unique_ptr<SdlHost> SdlHost::Create(Scene& scene, const SdlHostDesc& desc, std::string& error) {
    auto gl = GlContext::Create({.Width = desc.Width,
                                 .Height = desc.Height,
                                 .Title = desc.Title,
                                 .Hidden = desc.Hidden,
                                 .Offscreen = desc.Offscreen,
                                 .VSync = desc.VSync},
                                error);
    if (!gl) return nullptr;
    return std::unique_ptr<SdlHost>(new SdlHost(scene, desc, std::move(gl)));
}

SdlHost::SdlHost(Scene& scene, const SdlHostDesc& desc, std::unique_ptr<GlContext> gl)
    : _scene(scene), _desc(desc), _gl(std::move(gl)), _joystick(desc.Joystick) {
    _windowId = SDL_GetWindowID(_gl->Window());
    RefreshSizes();
    // Controllers are optional: without the subsystem the keyboard and touch still play.
    _controllerSubsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!_controllerSubsystem) Log::Warning("Game controllers unavailable: ", SDL_GetError());
    // SDL announces controllers present at start-up with DEVICEADDED events, handled while polling.
    if (desc.Fullscreen) SetFullscreen(true);
}

SdlHost::~SdlHost() {
    if (_paused) Time::SetTimeScale(_scaleBeforePause);
    if (_controller) SDL_GameControllerClose(_controller);
    if (_controllerSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    _gl.reset();
}

void SdlHost::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(_gl->Window(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Could not ", on ? "enter" : "leave", " fullscreen: ", SDL_GetError());
        return;
    }
    // Changes only once SDL has agreed, so after a failed switch the flag still matches the window
    // and the next toggle tries the same direction again.
    _fullscreen = on;
    RefreshSizes();
}

void SdlHost::RefreshSizes() {
    int w = 0, h = 0;
    SDL_GetWindowSize(_gl->Window(), &w, &h);
    // A zero-sized window (some window managers while minimising) would give zero-sized viewports
    // and a division by zero in the pointer scaling.
    const glm::ivec2 window{std::max(w, 1), std::max(h, 1)};
    const glm::ivec2 drawable = glm::max(_gl->DrawableSize(), glm::ivec2(1));
    const bool changed = drawable != _drawable;
    _windowSize = window;
    _drawable = drawable;
    if (changed && _resizeHandler) _resizeHandler(_drawable);
}

glm::vec2 SdlHost::MouseToPixels(int x, int y) const {
    // Mouse positions come in window points; the picture and the UI work in drawable pixels.
    const glm::vec2 scale = glm::vec2(_drawable) / glm::vec2(_windowSize);
    // Takes the centre of the point and flips y, as SDL counts from the top. With a 640x480 window
    // and a 1280x960 drawable, (0, 0) becomes (1, 959).
    return {(static_cast<float>(x) + 0.5f) * scale.x,
            static_cast<float>(_drawable.y) - (static_cast<float>(y) + 0.5f) * scale.y};
}

glm::vec2 SdlHost::TouchToPixels(float x, float y) const {
    // SDL gives finger positions as fractions of the window from its top left, so the window size
    // is not needed; (0.25, 0.25) on a 1280x960 drawable becomes (320, 720).
    return {x * static_cast<float>(_drawable.x), (1.f - y) * static_cast<float>(_drawable.y)};
}

void SdlHost::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
}

void SdlHost::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event);
            break;
        case SDL_KEYDOWN:
            HandleKey(event, true);
            break;
        case SDL_KEYUP:
            HandleKey(event, false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches report themselves as fingers; SDL's mouse copy of them would be a second pointer.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (_mouseDown) break;
            _mouseDown = true;
            _mousePosition = MouseToPixels(event.button.x, event.button.y);
            PointerQueue::Push({PointerEventType::Down, MousePointerId, _mousePosition});
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
            _mousePosition = MouseToPixels(event.motion.x, event.motion.y);
            PointerQueue::Push({PointerEventType::Drag, MousePointerId, _mousePosition});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            // ReleasePointers may have ended this press already when a pause began; its Up is in
            // the queue, so a second one is dropped here.
            if (!_mouseDown) break;
            _mouseDown = false;
            _mousePosition = MouseToPixels(event.button.x, event.button.y);
            PointerQueue::Push({PointerEventType::Up, MousePointerId, _mousePosition});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(event);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(event.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (!_controller || event.caxis.which != _controllerId) break;
            // An event carries one axis, so _stick keeps the value of the other. Y is negated
            // because SDL counts down as positive; the remaining axes are ignored.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                _stick.x = AxisValue(event.caxis.value);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                _stick.y = -AxisValue(event.caxis.value);
            else
                break;
            _joystick.SetStick(_stick);
            break;
        default:
            break;
    }
}

void SdlHost::HandleWindowEvent(const SDL_Event& event) {
    if (event.window.windowID != _windowId) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        // Another display can have a different pixel density, which changes the drawable size
        // while the size in points stays the same.
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            RefreshSizes();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            _minimised = true;
            break;
        // A hidden window (another desktop, a window manager that hides rather than minimises) is
        // out of the player's sight just the same.
        case SDL_WINDOWEVENT_HIDDEN:
            _hidden = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            _hidden = false;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            _minimised = false;
            RefreshSizes();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            _focused = false;
            // Keys released while another window has the focus never arrive here.
            Keyboard::Clear();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            _focused = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            _quit = true;
            break;
        default:
            break;
    }
}

// Escape and the fullscreen shortcuts act on the first press only and return early, so that press
// does not reach Keyboard. Releases skip the shortcut checks, and repeats of a direction key just
// set the same state again.
void SdlHost::HandleKey(const SDL_Event& event, bool down) {
    const SDL_Keysym& key = event.key.keysym;
    if (down && !event.key.repeat) {
        if (key.scancode == SDL_SCANCODE_ESCAPE) {
            _quit = true;
            return;
        }
        const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
        if (key.scancode == SDL_SCANCODE_F11 || (enter && (key.mod & KMOD_ALT) != 0)) {
            SetFullscreen(!_fullscreen);
            return;
        }
    }
    if (!event.key.repeat) {
        if (key.scancode == SDL_SCANCODE_SPACE) Keyboard::SetKeyDown(Engine::Key::Space, down);
        if (key.scancode == SDL_SCANCODE_RETURN) Keyboard::SetKeyDown(Engine::Key::Return, down);
        if (key.scancode == SDL_SCANCODE_F3) Keyboard::SetKeyDown(Engine::Key::F3, down);
    }
    const int index = DirectionKeyOf(key.scancode);
    if (index < 0) return;
    // State is kept per physical key and then joined per direction: with W and the up arrow both
    // held, letting go of W leaves Key::Up set until the arrow is released too.
    _directionKeys[static_cast<size_t>(index)] = down;
    using Key = VirtualJoystickPointer::Key;
    auto held = [&](int a, int b) {
        return _directionKeys[static_cast<size_t>(a)] || _directionKeys[static_cast<size_t>(b)];
    };
    _joystick.SetKey(Key::Up, held(KeyW, KeyUp));
    _joystick.SetKey(Key::Down, held(KeyS, KeyDown));
    _joystick.SetKey(Key::Left, held(KeyA, KeyLeft));
    _joystick.SetKey(Key::Right, held(KeyD, KeyRight));
}

void SdlHost::HandleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& touch = event.tfinger;
    // SDL's finger copy of the mouse: the mouse already reports itself as pointer 0.
    if (touch.touchId == SDL_MOUSE_TOUCHID) return;
    const glm::vec2 position = TouchToPixels(touch.x, touch.y);
    // Finger ids are only unique within one touch device, so both ids form the key.
    const TouchId id{touch.touchId, touch.fingerId};
    if (event.type == SDL_FINGERDOWN)
        _fingers.Down(id, position, &PointerQueue::Push);
    else if (event.type == SDL_FINGERMOTION)
        _fingers.Move(id, position, &PointerQueue::Push);
    else
        _fingers.Up(id, position, &PointerQueue::Push);
}

void SdlHost::OpenController(int deviceIndex) {
    // One controller is used at a time: a second one plugged in is ignored until CloseController
    // frees the slot and searches again.
    if (_controller || !_controllerSubsystem || !SDL_IsGameController(deviceIndex)) return;
    _controller = SDL_GameControllerOpen(deviceIndex);
    if (!_controller) {
        Log::Warning("Could not open game controller ", deviceIndex, ": ", SDL_GetError());
        return;
    }
    // DEVICEADDED carries a device index, which shifts as pads come and go, while removal and axis
    // events carry the instance id kept here.
    _controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(_controller));
    const char* name = SDL_GameControllerName(_controller);
    Log::Info("Game controller connected: ", name ? name : "unnamed");
}

void SdlHost::CloseController(int32_t instanceId) {
    if (!_controller || instanceId != _controllerId) return;
    SDL_GameControllerClose(_controller);
    _controller = nullptr;
    _controllerId = -1;
    _stick = {0.f, 0.f};
    _joystick.SetStick(_stick);
    Log::Info("Game controller disconnected");
    // Another pad may still be plugged in; take it over so play can go on.
    for (int i = 0; i < SDL_NumJoysticks() && !_controller; ++i)
        OpenController(i);
}

// Called when a pause starts, so that nothing stays held through it. The mouse gets its Up at the
// last known position, as there is no event to take one from, and with _mouseDown cleared the real
// button release that may follow is ignored.
void SdlHost::ReleasePointers() {
    if (_mouseDown) {
        _mouseDown = false;
        PointerQueue::Push({PointerEventType::Up, MousePointerId, _mousePosition});
    }
    _fingers.ReleaseAll(&PointerQueue::Push);
    // Key and axis releases that happen while another window has focus never reach us.
    _directionKeys.fill(false);
    _stick = {0.f, 0.f};
    _joystick.ReleaseAll();
}

void SdlHost::UpdatePause() {
    // The window events keep the three flags separately, so a window that is restored but still
    // lacks the focus stays paused.
    const bool paused = _minimised || _hidden || !_focused;
    // Only a change goes further: without this return, the second paused frame would store the
    // scale 0 in _scaleBeforePause and the game would stay frozen on resume.
    if (paused == _paused) return;
    _paused = paused;
    // With a pause handler set, this method leaves the time scale to it. Otherwise the host stops
    // time itself and later puts the old scale back, so a game slowed to 0.5 resumes at 0.5.
    const bool ownsTime = !_pauseHandler;
    if (paused) {
        if (ownsTime) {
            _scaleBeforePause = Time::TimeScale();
            Time::SetTimeScale(0.f);
        }
        ReleasePointers();
    } else {
        if (ownsTime) Time::SetTimeScale(_scaleBeforePause);
        // A stick held through the focus change sends no new motion; pick up where it stands.
        if (_controller) {
            _stick = {AxisValue(SDL_GameControllerGetAxis(_controller, SDL_CONTROLLER_AXIS_LEFTX)),
                      -AxisValue(SDL_GameControllerGetAxis(_controller, SDL_CONTROLLER_AXIS_LEFTY))};
            _joystick.SetStick(_stick);
        }
    }
    if (_pauseHandler) _pauseHandler(paused);
}

float SdlHost::MeasureFrame() {
    // The counter divided by its frequency gives seconds: a count of 25,000,000 at 10,000,000 per
    // second is 2.5.
    return _clock.Tick(static_cast<double>(SDL_GetPerformanceCounter()) /
                       static_cast<double>(SDL_GetPerformanceFrequency()));
}

bool SdlHost::WriteScreenshot(const std::string& path) {
    const glm::ivec2 size = _gl->DrawableSize();
    if (!_gl->ReadPixels({0, 0, size.x, size.y}, _pixels)) {
        Log::Error("Could not read back the picture for the screenshot ", path);
        return false;
    }
    if (!Gfx::WritePng(path, size.x, size.y, _pixels, true)) {
        Log::Error("Could not write the screenshot ", path);
        return false;
    }
    Log::Info("Wrote screenshot ", path, " (", size.x, "x", size.y, ")");
    return true;
}

bool SdlHost::RunFrame() {
    // The order matters: polling sets the flags UpdatePause reads, and the joystick is updated
    // after that, so a pause starting now has released all input before this frame's step. The
    // hook comes last but still ahead of the step, so pointer events it pushes are queued in time.
    PollEvents();
    // SIGINT and SIGTERM end the run like closing the window does.
    if (QuitSignal::Requested()) _quit = true;
    UpdatePause();
    _joystick.Update(glm::vec2(_drawable), &PointerQueue::Push);
    if (_beforeFrame) _beforeFrame(Time::FrameCount() + 1);

    // A minimised window shows nothing, so only the frame that ends the run (and may be saved) draws.
    const bool lastByLimit = _framesLeft == 1;
    // Run counts _framesLeft down, so Run(3) sees 1 only in its third frame; an endless run keeps
    // it at 0 and never matches.
    const bool draw = !_minimised || _quit || lastByLimit;
    static const FrameLoop::RenderFn NoRender;
    FrameLoop::Step(_scene, MeasureFrame(), draw ? _render : NoRender);
    ++_framesRun;
    if (_framesLeft > 0) --_framesLeft;

    if (draw) {
        // Pixels are read before SwapBuffers, since the back buffer's content is undefined after a
        // swap. A request made while minimised waits for the next frame that draws.
        if (!_screenshotRequest.empty()) {
            WriteScreenshot(_screenshotRequest);
            _screenshotRequest.clear();
        }
        // The quit may have been asked for during this frame's step.
        if ((_quit || lastByLimit) && !_desc.ScreenshotPath.empty() && !_finalScreenshotTaken) {
            WriteScreenshot(_desc.ScreenshotPath);
            // _quit stays set, so without this flag a further RunFrame would write the file again.
            _finalScreenshotTaken = true;
        }
        _gl->SwapBuffers();
    } else {
        // Not SDL_WaitEventTimeout: its poll sentinel would hold back events queued meanwhile by a frame.
        SDL_Delay(MinimisedWaitMs);
    }
    return !_quit;
}

// A count of zero or less runs until a quit. The result includes the frame that saw the quit:
// Run(120) with a quit in its 50th frame returns 50.
int SdlHost::Run(int frames) {
    _framesLeft = std::max(frames, 0);
    int ran = 0;
    while (true) {
        const bool goOn = RunFrame();
        ++ran;
        if (!goOn || (frames > 0 && ran >= frames)) break;
    }
    // After an early quit the count is still above 0; once cleared, a later RunFrame called on its
    // own cannot take itself for the last of a limited run.
    _framesLeft = 0;
    return ran;
}

}  // namespace Engine
