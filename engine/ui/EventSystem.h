// EventSystem: turns the host's pointer events into UI events. It raycasts each pointer onto the
// raycast-target graphics of every enabled canvas, topmost first (higher SortOrder first, then reverse
// draw order), and sends down, drag, up, enter, exit and click to the receivers (see PointerHandlers.h).
//
// Rules, per pointer id: the press goes to the first object from the hit graphic upwards that handles
// pointer down (or, failing that, click); drags go to the first drag receiver found at the press, and
// the release to the object that took the press, wherever the pointer is then (pointer capture).
// A click is sent when the release finds the same click receiver under the pointer that took the
// press. Moving onto or off objects sends enter and exit; a release exits everything the pointer was
// over, since a lifted finger is gone. A cancel is a release without the click. A drag or release of a
// pointer that never went down (or was cancelled) is ignored.
//
// Usage (the host or app, once): UI::EventSystem events; events.Install();   // PointerQueue handler
// Events arrive between frames; receivers run on the main thread and may destroy objects, including
// themselves: everything is held by generation-checked Refs. Errors: none.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/PointerEvent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace Engine::UI {

class Canvas;
class Graphic;

class EventSystem {
public:
    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Becomes the PointerQueue's handler (and Current()); Uninstall or destruction gives it up.
    void Install();
    void Uninstall();
    static EventSystem* Current();

    void Process(const PointerEvent& event);
    // Cancels every gesture in progress: the pointers still down are ignored until they lift and
    // press again (a screen that holds the game takes the fingers away from what they steered).
    void CancelAll();

    // The raycast-target graphics under a screen point, topmost first. Lays the canvases out first.
    void RaycastAll(glm::vec2 screenPoint, std::vector<Graphic*>& out);
    // The topmost one, or nullptr.
    Graphic* Raycast(glm::vec2 screenPoint);
    // Whether the pointer is down and was over UI when it went down.
    bool IsPointerOverUI(int pointerId) const;
    int PressedPointerCount() const { return static_cast<int>(_pointers.size()); }

private:
    struct PointerState {
        int Id = 0;
        glm::vec2 PressPosition{0.f};
        glm::vec2 Position{0.f};
        Ref<GameObject> Press;
        Ref<GameObject> Drag;
        Ref<GameObject> Hit;
        std::vector<Ref<GameObject>> Hovered;  // the hit object and its parents, hit first
        bool PressedOverUI = false;
    };

    PointerState* Find(int pointerId);
    void Down(const PointerEvent& event);
    void Drag(const PointerEvent& event);
    void Up(const PointerEvent& event, bool click = true);
    // Sends exit/enter for the change from the state's hovered chain to the one of `hit`.
    void UpdateHover(PointerState& state, GameObject* hit, const PointerEventData& data);
    GameObject* HitObject(glm::vec2 screenPoint);
    static PointerEventData MakeData(const PointerState& state);

    std::vector<PointerState> _pointers;
    std::vector<Canvas*> _canvases;
    std::vector<Graphic*> _graphics;
    std::vector<Graphic*> _hits;
    std::vector<Ref<GameObject>> _chain;
    std::vector<Ref<GameObject>> _previous;
    bool _installed = false;
};

}  // namespace Engine::UI
