// The debug overlay for anyone tuning the game: a text panel over the top-left of the screen with the
// frame time, the slowest systems and component updates, the draw calls and the heap allocations of
// the last frames (every operator new of the process in the game executables, app/HeapCounter.cpp, and
// the job allocators' blocks). Toggled with F3 on a keyboard and with a three-finger tap on a touch screen;
// off at start, and while off it measures nothing. A host whose page calls into the game between
// frames (the browser's input and visibility callbacks, a test reading the page's status hook) says
// how many allocations those made: they are no frame's, and are shown apart ("between"). Draws the
// driver had to translate a shader for in play (the start-up missed their state) show as "late shaders".
//
// Usage (the host, once the game has started):
//   auto& overlay = scene.CreateGameObject("DebugOverlay").AddComponent<App::DebugOverlay>();
//   overlay.Attach(game, [&] { return device->DrawsMade(); });   // draw counter optional
//   overlay.SetBetweenFramesCounter([&] { return host->AllocationsBetweenFrames(); });   // optional
//   overlay.SetLateShaderCounter([&] { return device->UnprimedDraws(); });              // optional
// Its Update reads the toggle and refreshes the panel; the numbers are averaged over 30 frames or
// half a second, whichever ends first. The frame in which the panel shows is not counted (it builds
// and first draws the panel), and neither is the overlay's own work: its update is left out of the
// list and its refresh allocates nothing once its texts have grown to their length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/PointerEvent.h"
#include "engine/input/PointerQueue.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
struct ComponentType;
namespace UI {
class Text;
}
}  // namespace Engine

namespace Tessel::Pellow {
class GameBootstrap;
}

namespace Tessel::Pellow::App {

// Three fingers down together and up again soon, without dragging far: a tap of three. It stands
// between the host's touches and the UI (a pointer queue filter), and the three fingers are its own
// from the moment the third comes down: the UI gets a cancel for those of them it had seen (the
// joystick lets go, a pressed button is not clicked) and nothing more of them until they lift. Fingers
// that went down earlier (a thumb steering for a while) are no part of it and go on steering.
class ThreeFingerTap {
public:
    static constexpr float TogetherSeconds = 0.3f;  // the three go down within this of each other
    static constexpr float MaxSeconds = 0.5f;       // from the third finger down to the last one up
    static constexpr float MaxTravel = 40.f;        // pixels any finger may move

    // Hands `event` on to `forward` unless it belongs to the gesture; true on the event that completes a
    // three-finger tap.
    bool Feed(const Engine::PointerEvent& event, float now, const Engine::PointerQueue::Handler& forward);

private:
    struct Finger {
        int Id;
        glm::vec2 Start;
        float DownAt;
        bool Taken;  // part of the gesture: the UI no longer sees it
    };
    std::vector<Finger> _down;
    bool _armed = false;  // three went down together and none strayed
    float _armedAt = 0.f;
};

// The numbers one panel shows, and the panel's text.
struct DebugFrameStats {
    double FrameMs = 0.0;
    double DrawCalls = 0.0;
    double Allocations = 0.0;         // made during the frames
    double AllocationsBetween = 0.0;  // made between them (the host's callbacks), per frame
    uint64_t LateShaderStates = 0;    // since the start: draws the driver had to translate a program for
    std::vector<std::pair<std::string, double>> Slowest;  // name, microseconds per frame, slowest first

    std::string Describe() const;
    // The same text into `text`, whose room is reused.
    void DescribeInto(std::string& text) const;
};

class DebugOverlay : public Engine::Component {
public:
    static constexpr int ShownEntries = 6;
    static constexpr int AveragingFrames = 30;       // half a second at 60 frames a second,
    static constexpr double AveragingSeconds = 0.5;  // or half a second of slower frames

    DebugOverlay();
    ~DebugOverlay() override;

    // The game whose systems are timed, and where the draw count comes from (may be empty).
    void Attach(GameBootstrap& game, std::function<uint64_t()> drawCounter = {});
    // A running count of the allocations the host made outside its frames; without one, every
    // allocation between two of the overlay's updates is the frames'.
    void SetBetweenFramesCounter(std::function<uint64_t()> counter) { _betweenCounter = std::move(counter); }
    // A running count of draws in a shader state the start-up did not prepare (each a hitch in play);
    // shown when above zero.
    void SetLateShaderCounter(std::function<uint64_t()> counter) { _lateShaderCounter = std::move(counter); }
    void SetVisible(bool visible);
    bool Visible() const { return _visible; }
    const DebugFrameStats& Stats() const { return _stats; }
    // The host's loop stood still (a hidden page): the gap is no frame time, and counting starts
    // afresh with the next frame. Nothing while the overlay is off.
    void RestartCounting() {
        if (_visible) _settling = true;
    }
    // Panel refreshes since it was last shown: the numbers are real once this is 1 or more.
    int Refreshes() const { return _refreshes; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    static void AddUpdateTime(void* self, const Engine::ComponentType& type, double seconds);
    void BuildPanel();
    void StartCounting();
    void Summarise();

    GameBootstrap* _game = nullptr;
    const Engine::ComponentType* _rootType = nullptr;
    std::function<uint64_t()> _drawCounter;
    std::function<uint64_t()> _betweenCounter;
    std::function<uint64_t()> _lateShaderCounter;
    ThreeFingerTap _tap;
    bool _tapped = false;
    bool _visible = false;
    Engine::Ref<Engine::UI::Text> _text;
    Engine::Ref<Engine::GameObject> _panel;

    // One line of the ranking: a system's name or a component type's, and its time.
    struct Timed {
        std::string_view Name;
        bool Update;
        double Seconds;
    };

    // Accumulated since the last summary.
    std::vector<double> _systemTimes;
    std::vector<std::pair<const Engine::ComponentType*, double>> _updateTimes;
    double _lastFrame = 0.0;
    double _frameSeconds = 0.0;
    int _frames = 0;
    uint64_t _draws0 = 0;
    uint64_t _allocations0 = 0;
    uint64_t _between0 = 0;
    bool _settling = false;  // shown this frame: counting starts on the next
    int _refreshes = 0;
    std::vector<Timed> _ranked;
    std::string _panelText;
    DebugFrameStats _stats;
};

}  // namespace Tessel::Pellow::App
