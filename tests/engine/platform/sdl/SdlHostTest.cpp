/*
 * Drives an SdlHost with made-up SDL events and checks window size, pausing, pointers, keys,
 * quitting and screenshots. The Push helpers fill SDL's event queue, RunFrame reads it, and the
 * resulting pointer events come back through the PointerQueue handler into a list that Frame hands
 * over and empties. Nothing pushed has an effect until a frame runs, so events pushed together are
 * seen by the same frame. SDL counts y downwards, while the pointer positions expected here count
 * it upwards from the bottom left.
 */
#include "engine/platform/sdl/SdlHost.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/ImageIo.h"
#include "engine/input/PointerQueue.h"
#include "engine/platform/sdl/GlContext.h"
#include "engine/scene/Scene.h"

using Engine::PointerEvent;
using Engine::PointerEventType;
using Engine::SdlHost;

namespace {

// The expected positions below are worked out from these two sizes, so changing them means
// recalculating the finger coordinates.
constexpr int Width = 180;
constexpr int Height = 320;

// Opens a small hidden window on the offscreen driver (or on the driver SDL_VIDEODRIVER names, e.g.
// x11 under xvfb-run) and records every pointer event the host hands to the UI.
class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(PELLOW_TEST_OUTPUT_DIR);
        std::string error;
        Engine::SdlHostDesc desc;
        desc.Width = Width;
        desc.Height = Height;
        desc.Offscreen = true;
        desc.VSync = false;
        desc.ScreenshotPath = screenshotPath;
        host = SdlHost::Create(scene, desc, error);
        // Skipping here leaves out the test body, but TearDown still runs, so it must cope with a
        // null host.
        if (!host) GTEST_SKIP() << "no video driver could start: " << error;
        Engine::PointerQueue::SetHandler([this](const PointerEvent& e) { events.push_back(e); });
        // Needed by the pushed window and key events, which name the window they belong to.
        window = SDL_GetWindowID(host->Context().Window());
        // Drain whatever the driver announced on opening (shown, exposed, ...).
        host->RunFrame();
        // Whatever arrived during the opening frame is dropped, so a test counts only its own
        // events.
        events.clear();
    }
    void TearDown() override {
        // The handler captures this and must not outlive the fixture.
        Engine::PointerQueue::SetHandler({});
        Engine::PointerQueue::Clear();
        host.reset();
    }

    // data1 and data2 carry the new width and height for a resize; the other events pushed here
    // leave them at zero.
    void PushWindow(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window;
        e.window.event = id;
        e.window.data1 = data1;
        e.window.data2 = data2;
        SDL_PushEvent(&e);
    }
    // Motion and button events use different members of the SDL_Event union, so the type decides
    // which one is filled in.
    void PushMouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
            // Each motion claims that the left button is held, so only the lack of an earlier
            // press can tell the host that the mouse is merely hovering.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    // x and y are fractions of the window from 0 to 1, not pixels, with y running down.
    void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 5) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void PushKey(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        // Derived from the scancode, so the two ways of naming a key agree whichever one is read.
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    std::vector<PointerEvent> Frame() {
        host->RunFrame();
        // Takes the list and leaves it empty in one step, so each call returns only what its own
        // frame delivered.
        return std::exchange(events, {});
    }

    const std::string screenshotPath = std::string(PELLOW_TEST_OUTPUT_DIR) + "/sdlhost-final.png";
    // Declared above host so that it is destroyed after it; the host is created on this scene.
    Engine::Scene scene;
    std::unique_ptr<SdlHost> host;
    std::vector<PointerEvent> events;
    Uint32 window = 0;
};

}  // namespace

TEST_F(SdlHostTest, OpensAPortraitWindowAndFollowsAResize) {
    EXPECT_EQ(host->DrawableSize(), glm::ivec2(Width, Height));
    EXPECT_FALSE(host->Context().VideoDriver().empty());

    std::vector<glm::ivec2> resized;
    host->SetResizeHandler([&](glm::ivec2 size) { resized.push_back(size); });
    SDL_SetWindowSize(host->Context().Window(), 240, 400);
    // Pushed on top of whatever the driver itself reports for the size change, so the handler may
    // face the same size more than once and must still be called a single time.
    PushWindow(SDL_WINDOWEVENT_RESIZED, 240, 400);
    EXPECT_TRUE(host->RunFrame());
    EXPECT_EQ(host->WindowSize(), glm::ivec2(240, 400));
    EXPECT_EQ(host->DrawableSize(), glm::ivec2(240, 400));
    ASSERT_EQ(resized.size(), 1u) << "a size change is announced once, however many events carry it";
    EXPECT_EQ(resized[0], glm::ivec2(240, 400));
}

TEST_F(SdlHostTest, F11AndAltEnterToggleFullscreen) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F11);
    host->RunFrame();
    EXPECT_TRUE(host->IsFullscreen());
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);  // Enter alone is no toggle
    host->RunFrame();
    EXPECT_TRUE(host->IsFullscreen());
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    host->RunFrame();
    EXPECT_FALSE(host->IsFullscreen());
    // None of the keys used for toggling may count as a request to leave.
    EXPECT_FALSE(host->QuitRequested());
}

TEST_F(SdlHostTest, MeasuresRealFrameTime) {
    // The sleep is 30 ms and the check asks for 25, which leaves some room for coarse timers.
    SDL_Delay(30);
    host->RunFrame();
    // A lower bound only: the frame took at least the sleep.
    EXPECT_GE(Engine::Time::UnscaledDeltaTime(), 0.025f);
    EXPECT_GE(Engine::Time::RealTimeSinceStartup(), Engine::Time::UnscaledDeltaTime());
}

TEST_F(SdlHostTest, MinimisingHidingOrLosingFocusStopsGameTimeUntilItComesBack) {
    struct Case {
        const char* Name;
        SDL_WindowEventID Leave, Back;
    };
    const Case cases[] = {{"minimise", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                          {"hide", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                          {"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}};
    Engine::Time::SetTimeScale(0.5f);  // the game's own scale must survive the pause
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PushWindow(c.Leave);
        // Pausing stops game time, not the loop: the frame still runs and reports that the host
        // should go on.
        EXPECT_TRUE(host->RunFrame());
        EXPECT_TRUE(host->IsPaused());
        EXPECT_EQ(Engine::Time::TimeScale(), 0.f);
        EXPECT_EQ(Engine::Time::DeltaTime(), 0.f);
        // Taken after the pausing frame, so the next one shows that the game clock stands still.
        const float gameTime = Engine::Time::GameTime();
        host->RunFrame();
        EXPECT_EQ(Engine::Time::GameTime(), gameTime);

        PushWindow(c.Back);
        host->RunFrame();
        EXPECT_FALSE(host->IsPaused());
        // The scale from before the pause returns, 0.5 here rather than a default of 1.
        EXPECT_EQ(Engine::Time::TimeScale(), 0.5f);
        EXPECT_GT(Engine::Time::DeltaTime(), 0.f);
    }

    // With a pause handler the game owns game time: the handler hears of both changes and the host
    // leaves the scale alone, so coming back does not run a frame under the game's pause screen.
    std::vector<bool> hook;
    host->SetPauseHandler([&](bool paused) { hook.push_back(paused); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        hook.clear();
        PushWindow(c.Leave);
        host->RunFrame();
        EXPECT_TRUE(host->IsPaused());
        EXPECT_EQ(Engine::Time::TimeScale(), 0.5f);
        PushWindow(c.Back);
        host->RunFrame();
        EXPECT_FALSE(host->IsPaused());
        // One call per change: going away and coming back give exactly true, then false, with no
        // repeats.
        EXPECT_EQ(hook, (std::vector<bool>{true, false}));
    }

    // Minimised and unfocused at once: back only when both are over.
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    // Each reason to pause has to be remembered separately. Restoring the window ends one of them,
    // and the lost focus still holds the pause.
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    host->RunFrame();
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    host->RunFrame();
    EXPECT_TRUE(host->IsPaused());
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    host->RunFrame();
    EXPECT_FALSE(host->IsPaused());
}

TEST_F(SdlHostTest, MouseDragArrivesAsOnePointerInBottomLeftPixels) {
    PushMouse(SDL_MOUSEBUTTONDOWN, 90, 90, SDL_TOUCH_MOUSEID);  // SDL's copy of a touch: not a pointer
    PushMouse(SDL_MOUSEMOTION, 10, 10);                         // hovering: not a drag
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    PushMouse(SDL_MOUSEMOTION, 30, 40);
    auto first = Frame();
    PushMouse(SDL_MOUSEMOTION, 50, 60);
    PushMouse(SDL_MOUSEBUTTONUP, 50, 60);
    PushMouse(SDL_MOUSEBUTTONUP, 90, 90, SDL_TOUCH_MOUSEID);
    auto second = Frame();

    // Of the four events pushed, the touch copy and the hover are dropped, which leaves the press
    // and one drag.
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    const std::vector<PointerEvent> all{first[0], first[1], second[0], second[1]};
    const PointerEventType types[] = {PointerEventType::Down, PointerEventType::Drag, PointerEventType::Drag,
                                      PointerEventType::Up};
    // Half a pixel is added to aim at the pixel's centre, then y is flipped: SDL's (10, 20)
    // becomes x = 10.5 and y = 320 - 20.5 = 299.5.
    const glm::vec2 positions[] = {
        {10.5f, Height - 20.5f}, {30.5f, Height - 40.5f}, {50.5f, Height - 60.5f}, {50.5f, Height - 60.5f}};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].Type, types[i]) << i;
        EXPECT_EQ(all[i].PointerId, SdlHost::MousePointerId) << i;
        EXPECT_EQ(all[i].Position, positions[i]) << i;
    }
}

TEST_F(SdlHostTest, FingersGetSmallPointerIdsAndFocusLossLiftsThem) {
    // SDL's finger ids can be any number; the host hands out small ones in order of touch, so 9001
    // becomes 1 and 42 becomes 2.
    PushFinger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f);
    PushFinger(SDL_FINGERDOWN, 42, 0.5f, 0.5f);
    PushFinger(SDL_FINGERMOTION, 9001, 0.5f, 0.25f);
    PushFinger(SDL_FINGERDOWN, 7, 0.1f, 0.1f, SDL_MOUSE_TOUCHID);  // SDL's touch copy of the mouse
    PushFinger(SDL_FINGERUP, 9001, 0.5f, 0.25f);
    auto events = Frame();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].Type, PointerEventType::Down);
    EXPECT_EQ(events[0].PointerId, 1);
    // 0.25 x 180 = 45 across, and (1 - 0.75) x 320 = 80 up from the bottom. Fingers get no
    // half-pixel shift, unlike the mouse.
    EXPECT_EQ(events[0].Position, glm::vec2(45.f, 80.f));  // normalised, y down -> pixels, y up
    EXPECT_EQ(events[1].PointerId, 2);
    EXPECT_EQ(events[2].Type, PointerEventType::Drag);
    EXPECT_EQ(events[2].PointerId, 1);
    EXPECT_EQ(events[2].Position, glm::vec2(90.f, 240.f));
    EXPECT_EQ(events[3].Type, PointerEventType::Up);
    EXPECT_EQ(events[3].PointerId, 1);

    // A freed id is reused; a finger still down when focus goes is lifted, and its late release ignored.
    PushFinger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    events = Frame();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Type, PointerEventType::Down);
    EXPECT_EQ(events[0].PointerId, 1);
    EXPECT_EQ(events[1].Type, PointerEventType::Up);
    EXPECT_EQ(events[2].Type, PointerEventType::Up);
    // Compared as a set because the order in which the remaining fingers are lifted is left open.
    // Finger 42 still held id 2, and the new finger took over id 1.
    EXPECT_EQ(std::set<int>({events[1].PointerId, events[2].PointerId}), std::set<int>({1, 2}));
    PushFinger(SDL_FINGERUP, 42, 0.5f, 0.5f);
    // Losing focus already lifted finger 42, so a second Up for it would reach the UI without a
    // matching Down.
    EXPECT_TRUE(Frame().empty());
}

TEST_F(SdlHostTest, KeysWThenDDriveTheVirtualPointerUpAndRight) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    auto events = Frame();
    // The first key presses the pointer at its resting point and pushes it away from there within
    // the same frame, hence two events.
    ASSERT_EQ(events.size(), 2u);
    const glm::vec2 centre = events[0].Position;
    EXPECT_EQ(events[0].Type, PointerEventType::Down);
    EXPECT_EQ(events[1].Type, PointerEventType::Drag);
    EXPECT_EQ(events[1].Position.x, centre.x);
    EXPECT_GT(events[1].Position.y, centre.y);

    PushKey(SDL_KEYDOWN, SDL_SCANCODE_D);
    events = Frame();
    // The pointer is already down, so a second key only moves it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_GT(events[0].Position.x, centre.x);
    EXPECT_GT(events[0].Position.y, centre.y);

    // Up arrow held with W: lifting W alone keeps going up.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_UP);
    // Up is pressed before W is let go, so one upward key is held throughout and the pointer is
    // never released in between.
    PushKey(SDL_KEYUP, SDL_SCANCODE_W);
    PushKey(SDL_KEYUP, SDL_SCANCODE_D);
    events = Frame();
    // Three key changes in one frame give a single drag, to the position that the keys still held
    // call for. With D gone, x is back at the centre.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Type, PointerEventType::Drag);
    EXPECT_EQ(events[0].Position.x, centre.x);

    PushKey(SDL_KEYUP, SDL_SCANCODE_UP);
    events = Frame();
    // Letting go of the last key ends the gesture with just an Up.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Type, PointerEventType::Up);
    for (const auto& e : events)
        EXPECT_EQ(e.PointerId, Engine::VirtualJoystickPointerId);
}

TEST_F(SdlHostTest, EscapeCloseAndQuitEndTheRun) {
    struct Case {
        const char* Name;
        // Stored as a function because the push has to wait until the case has its own fresh host.
        std::function<void()> Push;
    };
    const Case cases[] = {
        {"escape", [&] { PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE); }},
        {"close", [&] { PushWindow(SDL_WINDOWEVENT_CLOSE); }},
        {"quit",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             SDL_PushEvent(&e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A quit request would carry over into the next case, so each one closes the host and
        // opens a new one.
        TearDown();
        SetUp();
        // A skip raised inside this direct call to SetUp only returns from SetUp, so the host has
        // to be checked again before it is used.
        ASSERT_TRUE(host);
        Engine::LogCapture log;
        c.Push();
        // Run without a count goes on until something asks to quit; the event is already waiting,
        // so that is after one frame.
        EXPECT_EQ(host->Run(), 1) << "the frame that sees the quit is the last";
        EXPECT_TRUE(host->QuitRequested());
        EXPECT_EQ(log.Count("Wrote screenshot"), 1) << "the last frame drawn is saved";
    }
}

TEST_F(SdlHostTest, ScreenshotIsTheFinalPictureTopRowFirst) {
    const std::string path = std::string(PELLOW_TEST_OUTPUT_DIR) + "/sdlhost-shot.png";
    // Pictures left by an earlier run would let the test pass without anything being written.
    std::filesystem::remove(path);
    std::filesystem::remove(screenshotPath);
    // Blue above, a red band along the bottom quarter.
    host->SetRender([] {
        // Draws straight into the window's own framebuffer, whatever was bound before.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.f, 0.f, 1.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // OpenGL puts the scissor's origin at the bottom left, so this covers the lowest 320 / 4 =
        // 80 rows. The scissor limits glClear, which is why the second clear leaves the blue above
        // untouched.
        glScissor(0, 0, Width, Height / 4);
        glClearColor(1.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left enabled, the scissor would also clip later clears and copies.
        glDisable(GL_SCISSOR_TEST);
    });
    // Two files must result: this one on request, and the one named in the host's description when
    // the run ends.
    host->RequestScreenshot(path);
    EXPECT_EQ(host->Run(3), 3);

    for (const std::string& file : {path, screenshotPath}) {
        SCOPED_TRACE(file);
        Engine::Gfx::Image image;
        std::string error;
        ASSERT_TRUE(Engine::Gfx::LoadPngFile(file, image, error)) << error;
        ASSERT_EQ(image.Width, Width);
        ASSERT_EQ(image.Height, Height);
        // Four bytes per pixel, row after row from the top. The cast makes the index arithmetic
        // unsigned and wide before it is multiplied.
        auto pixel = [&](int x, int y) { return &image.Rgba[(static_cast<size_t>(y) * Width + x) * 4]; };
        EXPECT_EQ(pixel(5, 5)[2], 255) << "top row should be blue";
        EXPECT_EQ(pixel(5, 5)[0], 0);
        // Row 315 lies inside the red band, rows 240 to 319 of the picture. OpenGL hands rows back
        // from the bottom up, so an image saved without flipping would have red at the top and
        // fail both pairs of checks.
        EXPECT_EQ(pixel(5, Height - 5)[0], 255) << "bottom row should be red";
        EXPECT_EQ(pixel(5, Height - 5)[2], 0);
    }
}
