// The floating joystick: wherever a finger first touches the overlay, the base circle appears under
// it and the knob follows the finger within _visualRadius. Every refreshed frame it pushes the knob
// offset, scaled to a vector of length at most 1, as a UIJoystickInputEvent (zero when idle). The
// finger that steers keeps steering until it is lifted, also while it slides over other controls.
#pragma once

#include <glm/vec2.hpp>

#include "core/Option.h"
#include "engine/ui/PointerHandlers.h"
#include "game/ui/GraphicInput.h"
#include "game/ui/PopupBase.h"

namespace Tessel::Pellow::UI {

class PlayerInputPopup final : public PopupBase,
                               public Engine::UI::IPointerDownHandler,
                               public Engine::UI::IDragHandler,
                               public Engine::UI::IPointerUpHandler,
                               public Engine::UI::IPointerExitHandler,
                               public Engine::UI::IPointerClickHandler {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_bigCircle", _bigCircle);
        v.Field("_cursor", _cursor);
        v.Field("_visualRadius", _visualRadius);
    }

    void Init(IRootState& state) override;
    void Refresh(IRootState& state) override;

    void OnPointerDown(const Engine::UI::PointerEventData& event) override;
    void OnDrag(const Engine::UI::PointerEventData& event) override;
    void OnPointerUp(const Engine::UI::PointerEventData& event) override;
    void OnPointerExit(const Engine::UI::PointerEventData& event) override;
    void OnPointerClick(const Engine::UI::PointerEventData& event) override;

    void SetActive(bool on);
    void PushPosition(glm::vec2 position, bool on);

    const GraphicInput& BigCircle() const { return _bigCircle; }
    const GraphicInput& Cursor() const { return _cursor; }
    float VisualRadius() const { return _visualRadius; }
    void SetVisualRadius(float radius) { _visualRadius = radius; }
    void SetGraphics(const GraphicInput& bigCircle, const GraphicInput& cursor) {
        _bigCircle = bigCircle;
        _cursor = cursor;
    }

private:
    void TryDisable(int pointerId);
    // Pixels per unit of the base's own layout: the radius is authored for the reference screen and
    // keeps its share of the screen on smaller or larger ones.
    float ScreenScale() const;

    GraphicInput _bigCircle;
    GraphicInput _cursor;
    float _visualRadius = 150.0f;
    glm::vec2 _startPosition{0.0f};
    glm::vec2 _activePosition{0.0f};
    float _isActive = 0.0f;
    Corvane::Core::Option<int> _initialPointerId;
};

}  // namespace Tessel::Pellow::UI
