#include "game/ui/PlayerInputPopup.h"

#include <cmath>

#include "core/MathHelper.h"
#include "engine/scene/GameObject.h"
#include "game/events/UIIngameClickEvent.h"
#include "game/events/UIJoystickInputEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::UI {

using Engine::UI::PointerEventData;

void PlayerInputPopup::Init(IRootState&) {
    SetActive(false);
}

void PlayerInputPopup::Refresh(IRootState&) {
    const float scale = ScreenScale();
    const float radius = _visualRadius * scale;
    const glm::vec2 delta = _activePosition - _startPosition;
    const float k = Corvane::Core::MathHelper::NormalizationFactor(delta, radius);
    if (Engine::UI::RectTransform* knob = _cursor.Transform.Get())
        knob->SetAnchoredPosition(delta * k / scale);
    Framework::ChannelBus<Events::UIJoystickInputEvent>::Channel +=
        Events::UIJoystickInputEvent{_isActive * delta * k / radius};
}

void PlayerInputPopup::OnPointerDown(const PointerEventData& event) {
    // Every touch of the playing field is also a tap (it skips a camera show).
    Framework::ChannelBus<Events::UIIngameClickEvent>::Channel += Events::UIIngameClickEvent{event.Position};
    // A second finger never takes over the joystick.
    if (_initialPointerId.HasValue) return;
    SetActive(true);
    _initialPointerId = Corvane::Core::Option<int>(event.PointerId);
    if (Engine::UI::RectTransform* base = _bigCircle.Transform.Get())
        base->GetTransform().SetPosition({event.Position.x, event.Position.y, 0.0f});
    if (Engine::UI::RectTransform* knob = _cursor.Transform.Get()) knob->SetAnchoredPosition({0.0f, 0.0f});
    _startPosition = event.Position;
    _activePosition = event.Position;
}

void PlayerInputPopup::OnDrag(const PointerEventData& event) {
    // Selected by arithmetic: any other finger leaves the position and suspends the direction.
    const float f = event.PointerId == _initialPointerId.Value ? 1.0f : 0.0f;
    _activePosition += f * (event.Position - _activePosition);
    _isActive = f;
}

void PlayerInputPopup::OnPointerUp(const PointerEventData& event) {
    TryDisable(event.PointerId);
}

void PlayerInputPopup::OnPointerExit(const PointerEventData& event) {
    // The steering thumb slides over the HUD's buttons without letting go: only its release ends the
    // gesture (the event system sends the release here wherever the thumb is then).
    if (_initialPointerId.HasValue && event.PointerId == _initialPointerId.Value) return;
    TryDisable(event.PointerId);
}

void PlayerInputPopup::OnPointerClick(const PointerEventData& event) {
    TryDisable(event.PointerId);
}

void PlayerInputPopup::SetActive(bool on) {
    if (Engine::UI::Graphic* graphic = _bigCircle.Renderer.Get()) graphic->SetEnabled(on);
    if (Engine::UI::Graphic* graphic = _cursor.Renderer.Get()) graphic->SetEnabled(on);
}

void PlayerInputPopup::PushPosition(glm::vec2 position, bool on) {
    const float f = on ? 1.0f : 0.0f;
    _activePosition += f * (position - _activePosition);
    _isActive = f;
}

void PlayerInputPopup::TryDisable(int pointerId) {
    const bool tracked = _initialPointerId.HasValue;
    // An empty option reads as 0, so pointer 0 counts as "the same" while nothing is tracked.
    const bool same = pointerId == _initialPointerId.Value;
    const bool ending = same && tracked;
    SetActive(tracked && !same);
    if (ending) _initialPointerId = Corvane::Core::Option<int>::None;
    PushPosition(_startPosition, ending);
}

float PlayerInputPopup::ScreenScale() const {
    const Engine::UI::RectTransform* base = _bigCircle.Transform.Get();
    if (base == nullptr) return 1.0f;
    const float scale = base->GetTransform().LossyScale().x;
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

}  // namespace Tessel::Pellow::UI
