#include "app/DebugOverlay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/base/Time.h"
#include "engine/input/Keyboard.h"
#include "engine/input/PointerQueue.h"
#include "engine/jobs/Memory.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CoreInitializer.h"
#include "game/GameBootstrap.h"

namespace Tessel::Pellow::App {

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool ThreeFingerTap::Feed(const Engine::PointerEvent& event, float now,
                          const Engine::PointerQueue::Handler& forward) {
    // The mouse and the keyboard's joystick are single pointers: never part of a touch gesture.
    if (event.PointerId == 0 || event.PointerId == Engine::VirtualJoystickPointerId) {
        forward(event);
        return false;
    }
    const auto finger =
        std::find_if(_down.begin(), _down.end(), [&](const Finger& f) { return f.Id == event.PointerId; });
    const bool gesture = std::any_of(_down.begin(), _down.end(), [](const Finger& f) { return f.Taken; });
    switch (event.Type) {
        case Engine::PointerEventType::Down: {
            if (finger != _down.end()) {
                // Pressed again without a release: the old press ends as the UI's rules say.
                if (!finger->Taken) forward(event);
                return false;
            }
            _down.push_back({event.PointerId, event.Position, now, gesture});
            if (gesture) {
                _armed = false;  // four fingers are not three
                return false;
            }
            const auto together = std::count_if(_down.begin(), _down.end(), [&](const Finger& f) {
                return now - f.DownAt <= TogetherSeconds;
            });
            if (together < 3) {
                forward(event);
                return false;
            }
            for (Finger& f : _down) {
                if (now - f.DownAt > TogetherSeconds) continue;
                if (f.Id != event.PointerId) forward({Engine::PointerEventType::Cancel, f.Id, f.Start});
                f.Taken = true;
            }
            _armed = true;
            _armedAt = now;
            return false;
        }
        case Engine::PointerEventType::Drag:
            if (finger == _down.end() || !finger->Taken) {
                forward(event);
                return false;
            }
            if (glm::length(event.Position - finger->Start) > MaxTravel) _armed = false;
            return false;
        case Engine::PointerEventType::Up:
        case Engine::PointerEventType::Cancel: {
            if (finger == _down.end() || !finger->Taken) {
                if (finger != _down.end()) _down.erase(finger);
                forward(event);
                return false;
            }
            if (event.Type == Engine::PointerEventType::Cancel ||
                glm::length(event.Position - finger->Start) > MaxTravel)
                _armed = false;
            _down.erase(finger);
            if (std::any_of(_down.begin(), _down.end(), [](const Finger& f) { return f.Taken; }))
                return false;
            const bool tap = _armed && now - _armedAt <= MaxSeconds;
            _armed = false;
            return tap;
        }
    }
    return false;
}

std::string DebugFrameStats::Describe() const {
    std::string text;
    DescribeInto(text);
    return text;
}

void DebugFrameStats::DescribeInto(std::string& text) const {
    char line[128];
    text.clear();
    std::snprintf(line, sizeof line, "frame %.2f ms  draws %.0f  allocs %.1f", FrameMs, DrawCalls,
                  Allocations);
    text += line;
    if (AllocationsBetween > 0.0) {
        std::snprintf(line, sizeof line, " (+%.1f between)", AllocationsBetween);
        text += line;
    }
    if (LateShaderStates > 0) {
        std::snprintf(line, sizeof line, "  late shaders %llu",
                      static_cast<unsigned long long>(LateShaderStates));
        text += line;
    }
    text += '\n';
    for (const auto& [name, us] : Slowest) {
        std::snprintf(line, sizeof line, "%7.1f us  %s\n", us, name.c_str());
        text += line;
    }
}

DebugOverlay::DebugOverlay() = default;

DebugOverlay::~DebugOverlay() {
    if (_visible) Engine::Scene::SetUpdateTimingHook(nullptr, nullptr);
}

void DebugOverlay::Attach(GameBootstrap& game, std::function<uint64_t()> drawCounter) {
    _game = &game;
    _rootType = &Engine::ComponentType::Of<CoreInitializer>();
    _drawCounter = std::move(drawCounter);
    Engine::PointerQueue::SetFilter(
        [this](const Engine::PointerEvent& event, const Engine::PointerQueue::Handler& forward) {
            if (_tap.Feed(event, Engine::Time::RealTimeSinceStartup(), forward)) _tapped = true;
        });
}

void DebugOverlay::OnDestroy() {
    SetVisible(false);
    Engine::PointerQueue::SetFilter({});
}

void DebugOverlay::SetVisible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    CoreInitializer* root = _game ? _game->Root() : nullptr;
    if (visible) {
        if (!_panel.Get()) BuildPanel();
        _systemTimes.clear();
        _updateTimes.clear();
        if (root) root->GameSystems().SetTimings(&_systemTimes);
        Engine::Scene::SetUpdateTimingHook(&DebugOverlay::AddUpdateTime, this);
        _settling = true;
        _refreshes = 0;
        // No numbers of an earlier showing: they are stale.
        if (Engine::UI::Text* text = _text.Get()) text->SetText("measuring...");
    } else {
        if (root) root->GameSystems().SetTimings(nullptr);
        Engine::Scene::SetUpdateTimingHook(nullptr, nullptr);
    }
    if (Engine::GameObject* panel = _panel.Get()) panel->SetActive(visible);
}

void DebugOverlay::AddUpdateTime(void* self, const Engine::ComponentType& type, double seconds) {
    auto* overlay = static_cast<DebugOverlay*>(self);
    // The game root's update is the systems' time, which they show one by one; the overlay's own is
    // the measuring, not the game.
    if (&type == overlay->_rootType || &type == &Engine::ComponentType::Of<DebugOverlay>()) return;
    auto& entries = overlay->_updateTimes;
    for (auto& [known, total] : entries)
        if (known == &type) {
            total += seconds;
            return;
        }
    entries.emplace_back(&type, seconds);
}

void DebugOverlay::BuildPanel() {
    Engine::Scene& scene = GetGameObject().GetScene();
    Engine::GameObject& panel = scene.CreateGameObject("DebugOverlayCanvas", &GetTransform());
    Engine::UI::RectTransform::Require(panel);
    auto& canvas = panel.AddComponent<Engine::UI::Canvas>();
    canvas.SortOrder = 10000;  // over every screen of the game
    // A dim backing keeps the numbers readable over the HUD and the snow. Neither it nor the text
    // takes touches: the HUD's buttons under the panel still work.
    Engine::GameObject& backing = scene.CreateGameObject("DebugOverlayBacking", &panel.GetTransform());
    Engine::UI::RectTransform& area = Engine::UI::RectTransform::Require(backing);
    area.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    area.SetPivot({0.f, 1.f});
    area.SetSizeDelta({840.f, 36.f * (ShownEntries + 1) + 16.f});
    area.SetAnchoredPosition({8.f, -8.f});
    auto& shade = backing.AddComponent<Engine::UI::Image>();
    shade.SetColor({0.f, 0.f, 0.f, 0.55f});
    shade.SetRaycastTarget(false);
    Engine::GameObject& label = scene.CreateGameObject("DebugOverlayText", &panel.GetTransform());
    Engine::UI::RectTransform& rect = Engine::UI::RectTransform::Require(label);
    rect.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    rect.SetPivot({0.f, 1.f});
    rect.SetSizeDelta({880.f, 400.f});
    rect.SetAnchoredPosition({16.f, -16.f});
    auto& text = label.AddComponent<Engine::UI::Text>();
    text.SetFontSize(26.f);
    text.SetColor({1.f, 1.f, 0.4f, 1.f});
    text.SetRaycastTarget(false);
    text.SetAlignment(Engine::HorizontalAlignment::Left, Engine::VerticalAlignment::Top);
    _text = Engine::Ref<Engine::UI::Text>(&text);
    _panel = Engine::Ref<Engine::GameObject>(&panel);
}

void DebugOverlay::Update() {
    const bool toggle = Engine::Keyboard::WasPressedThisFrame(Engine::Key::F3) || _tapped;
    _tapped = false;
    // The frame that shows the panel builds it and draws it for the first time: not counted.
    if (toggle) {
        SetVisible(!_visible);
        return;
    }
    if (!_visible) return;
    if (_settling) {
        _settling = false;
        StartCounting();
        return;
    }
    const double now = Now();
    _frameSeconds += now - _lastFrame;
    _lastFrame = now;
    ++_frames;
    // A slow device (a software renderer, a struggling phone) gets its numbers as often as a fast one.
    if (_frames >= AveragingFrames || _frameSeconds >= AveragingSeconds) Summarise();
}

void DebugOverlay::StartCounting() {
    std::fill(_systemTimes.begin(), _systemTimes.end(), 0.0);
    for (auto& entry : _updateTimes)
        entry.second = 0.0;
    _lastFrame = Now();
    _frameSeconds = 0.0;
    _frames = 0;
    _draws0 = _drawCounter ? _drawCounter() : 0;
    _allocations0 = Engine::Memory::HeapAllocationsMade();
    _between0 = _betweenCounter ? _betweenCounter() : 0;
}

void DebugOverlay::Summarise() {
    const double frames = std::max(_frames, 1);
    _stats.FrameMs = _frameSeconds * 1e3 / frames;
    const uint64_t draws = _drawCounter ? _drawCounter() : 0;
    // A new drawing device (a lost context rebuilt) counts from zero again.
    const uint64_t drawsMade = draws >= _draws0 ? draws - _draws0 : draws;
    _stats.DrawCalls = static_cast<double>(drawsMade) / frames;
    const uint64_t allocations = Engine::Memory::HeapAllocationsMade();
    // What the host's callbacks made between the frames is in the heap's count too: it is taken out
    // of the frames' figure and shown on its own.
    const uint64_t between = _betweenCounter ? _betweenCounter() : 0;
    const uint64_t betweenMade = std::min(between - _between0, allocations - _allocations0);
    _stats.Allocations = static_cast<double>(allocations - _allocations0 - betweenMade) / frames;
    _stats.AllocationsBetween = static_cast<double>(betweenMade) / frames;
    _stats.LateShaderStates = _lateShaderCounter ? _lateShaderCounter() : 0;

    // Ranked by reference to the names (systems' are static, component types' live as long as the
    // process); the shown lines keep their strings from one refresh to the next.
    _ranked.clear();
    if (CoreInitializer* root = _game ? _game->Root() : nullptr) {
        const auto& systems = root->GameSystems();
        for (int i = 0; i < systems.Count() && i < static_cast<int>(_systemTimes.size()); ++i)
            _ranked.push_back({systems.EntryAt(i).Name, false, _systemTimes[static_cast<size_t>(i)]});
    }
    for (const auto& [type, total] : _updateTimes)
        _ranked.push_back({type->Name, true, total});
    const size_t shown = std::min(_ranked.size(), static_cast<size_t>(ShownEntries));
    std::partial_sort(_ranked.begin(), _ranked.begin() + static_cast<std::ptrdiff_t>(shown), _ranked.end(),
                      [](const Timed& a, const Timed& b) { return a.Seconds > b.Seconds; });
    _stats.Slowest.resize(shown);
    for (size_t i = 0; i < shown; ++i) {
        auto& [name, us] = _stats.Slowest[i];
        name.assign(_ranked[i].Name);
        if (_ranked[i].Update) name.append(".Update");
        us = _ranked[i].Seconds * 1e6 / frames;
    }
    _stats.DescribeInto(_panelText);
    if (Engine::UI::Text* text = _text.Get()) text->SetText(_panelText);
    ++_refreshes;

    std::fill(_systemTimes.begin(), _systemTimes.end(), 0.0);
    for (auto& entry : _updateTimes)
        entry.second = 0.0;
    _frameSeconds = 0.0;
    _frames = 0;
    _draws0 = draws;
    // From here: the refresh's own allocations (texts growing to their length) are the overlay's.
    _allocations0 = Engine::Memory::HeapAllocationsMade();
    _between0 = _betweenCounter ? _betweenCounter() : 0;
}

}  // namespace Tessel::Pellow::App
