// What the event system tells UI components about pointers. A component receives an event by
// implementing the matching interface; the event system looks for a receiver from the graphic under
// the pointer up through its parents and calls every enabled receiving component of the first object
// that has one. Touches, the mouse and the keyboard/controller virtual pointer all arrive alike.
#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Engine::UI {

struct PointerEventData {
    int PointerId = 0;
    glm::vec2 Position{0.f};       // screen pixels, origin bottom-left
    glm::vec2 PressPosition{0.f};  // where this pointer went down
    glm::vec2 Delta{0.f};          // movement since the previous event of this pointer
    Ref<GameObject> Hit;           // the object of the topmost graphic under the pointer, if any
    Ref<GameObject> Press;         // the object that took the press, if any
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

// Drags go to the object that took the press, wherever the pointer is now.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& event) = 0;
};

// Goes to the object that took the press.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

// The pointer went down or moved onto the object (or one of its children).
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& event) = 0;
};

// The pointer moved off the object, or lifted while over it.
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& event) = 0;
};

// Down and up on the same receiver.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

}  // namespace Engine::UI
