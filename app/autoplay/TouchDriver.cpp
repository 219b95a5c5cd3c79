/*
 * Turns steering and button presses into pointer events, after checking by raycast that a touch
 * would land where it is meant to. Steering is one long touch: the first Steer finds a free spot
 * and presses, later calls drag relative to that spot, and Release lifts the finger. The press
 * point, radius and last position are kept between those calls. Taps are self-contained and touch
 * none of that state, so a caller holding the stick has to release it first if both use one
 * pointer id.
 */
#include "app/autoplay/TouchDriver.h"

#include <cmath>

#include "engine/input/PointerQueue.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/PlayerInputPopup.h"

namespace Tessel::Pellow::App {
namespace {

// The walk starts at the object itself, so an object counts as being under itself.
bool IsUnder(const Engine::GameObject& object, const Engine::GameObject& ancestor) {
    for (const Engine::Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent())
        if (&t->GetGameObject() == &ancestor) return true;
    return false;
}

}  // namespace

// `press` is written only on success, whereas `radius` may already be set when the search fails,
// so callers should use neither after a false result.
bool TouchDriver::FindOverlaySpot(const UI::PlayerInputPopup& popup, glm::vec2& press, float& radius) {
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    if (events == nullptr) return false;
    float scale = 1.0f;
    if (const Engine::UI::RectTransform* base = popup.BigCircle().Transform.Get()) {
        // The visual radius is in the circle's own units and needs its world scale to match screen
        // positions. A zero, negative or non-finite scale is replaced by 1, as it would put the
        // ring of test points in the wrong place.
        const float s = base->GetTransform().LossyScale().x;
        if (std::isfinite(s) && s > 0.0f) scale = s;
    }
    radius = popup.VisualRadius() * scale;
    // The hit is ignored; the call is made for its layout pass, without which the rectangle read
    // below could be out of date.
    events->Raycast({0.0f, 0.0f});  // lays the canvases out
    const auto* rect = popup.GetGameObject().GetComponent<Engine::UI::RectTransform>();
    if (rect == nullptr) return false;
    const Engine::UI::Rect screen = rect->ScreenRect();
    const auto hitsPopup = [&](glm::vec2 p) {
        const Engine::UI::Graphic* hit = events->Raycast(p);
        return hit != nullptr && IsUnder(hit->GetGameObject(), popup.GetGameObject());
    };
    // Fractions of the popup's rectangle, tried in order. On one of 1000 by 2000 starting at 0,
    // the first spot is (500, 600).
    static constexpr glm::vec2 Spots[] = {
        {0.5f, 0.3f}, {0.5f, 0.4f}, {0.35f, 0.3f}, {0.65f, 0.3f}, {0.5f, 0.5f}};
    for (const glm::vec2 spot : Spots) {
        const glm::vec2 p = screen.Min + screen.Size * spot;
        bool clear = hitsPopup(p);
        for (int i = 0; clear && i < 8; ++i) {
            // Eight points, 45 degrees apart, at 1.5 radii, the distance Steer drags to. A radius
            // of 80 puts them at 120, so a spot passes only if the finger's travel in these
            // directions stays on the popup.
            const float angle = 0.78539816f * static_cast<float>(i);
            clear = hitsPopup(p + glm::vec2(std::cos(angle), std::sin(angle)) * radius * 1.5f);
        }
        if (clear) {
            press = p;
            return true;
        }
    }
    return false;
}

// The popup is needed only for the press; once the finger is down it may be null. When no spot is
// free nothing is sent and the finger stays up, so the next call searches again.
void TouchDriver::Steer(const UI::PlayerInputPopup* popup, glm::vec2 direction) {
    if (!_down) {
        glm::vec2 press;
        float radius = 0.0f;
        if (popup == nullptr || !FindOverlaySpot(*popup, press, radius)) return;
        Engine::PointerQueue::Push({Engine::PointerEventType::Down, _pointerId, press});
        _down = true;
        _press = _last = press;
        _radius = radius;
    }
    // Past the rim: the knob stops at the rim, which is full deflection.
    const glm::vec2 target = _press + direction * _radius * 1.5f;
    // A steady direction sends no further events. A zero direction brings the target back to the
    // press point, which centres the stick without lifting the finger.
    if (target == _last) return;
    Engine::PointerQueue::Push({Engine::PointerEventType::Drag, _pointerId, target});
    _last = target;
}

// The finger lifts where it last was, so no jump precedes the end of the touch. Calling this with
// the finger already up has no effect.
void TouchDriver::Release() {
    if (!_down) return;
    Engine::PointerQueue::Push({Engine::PointerEventType::Up, _pointerId, _last});
    _down = false;
}

// Tries the centre first and then four points around it, so a partly covered button can still be
// tapped. On false no event was queued, and the caller may try something else in the same frame.
bool TouchDriver::TapButton(Engine::UI::Button& button, int pointerId) {
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    const auto* rect = button.GetGameObject().GetComponent<Engine::UI::RectTransform>();
    if (events == nullptr || rect == nullptr) return false;
    events->Raycast({0.0f, 0.0f});  // lays the canvases out
    const Engine::UI::Rect screen = rect->ScreenRect();
    static constexpr glm::vec2 Points[] = {
        {0.5f, 0.5f}, {0.3f, 0.5f}, {0.7f, 0.5f}, {0.5f, 0.3f}, {0.5f, 0.7f}};
    for (const glm::vec2 at : Points) {
        const glm::vec2 p = screen.Min + screen.Size * at;
        const Engine::UI::Graphic* hit = events->Raycast(p);
        // The topmost graphic may be a child of the button, such as its label, so the ancestors
        // are checked instead of comparing the object itself.
        if (hit == nullptr || !IsUnder(hit->GetGameObject(), button.GetGameObject())) continue;
        TapAt(p, pointerId);
        return true;
    }
    return false;
}

// Both events carry the same point with no drag between them, and they are queued together, so a
// tap leaves no finger down for a later frame.
void TouchDriver::TapAt(glm::vec2 point, int pointerId) {
    Engine::PointerQueue::Push({Engine::PointerEventType::Down, pointerId, point});
    Engine::PointerQueue::Push({Engine::PointerEventType::Up, pointerId, point});
}

}  // namespace Tessel::Pellow::App
