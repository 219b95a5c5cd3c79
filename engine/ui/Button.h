// Button: a clickable UI object. A click (press and release on the button) invokes OnClick's
// listeners while the button is interactable; the target graphic (the Graphic on the same object
// unless set) is tinted NormalColor, PressedColor while held under the pointer, DisabledColor when
// not interactable. The button needs a raycast-target graphic on itself or a child to be hit.
//
// Usage:
//   auto id = button.OnClick().AddListener([this] { OnStoreClick(); });
//   button.OnClick().RemoveListener(id);   // or RemoveAllListeners() when the popup hides
// Prefab fields: "_interactable", "_targetGraphic", "_normalColor", "_pressedColor", "_disabledColor".
#pragma once

#include <glm/vec4.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/ClickEvent.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace Engine::UI {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerClickHandler {
public:
    static void RegisterComponent();

    template <class V>
    void Reflect(V& v) {
        v.Field("_interactable", _interactable);
        v.Field("_targetGraphic", _targetGraphic);
        v.Field("_normalColor", NormalColor);
        v.Field("_pressedColor", PressedColor);
        v.Field("_disabledColor", DisabledColor);
    }

    glm::vec4 NormalColor{1.f};
    glm::vec4 PressedColor{0.78f, 0.78f, 0.78f, 1.f};
    glm::vec4 DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    ClickEvent& OnClick() { return _onClick; }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    // The tinted graphic: the one set, else the Graphic on this object (may be nullptr).
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    bool IsPressed() const { return _pressed && _over; }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerEnter(const PointerEventData& event) override;
    void OnPointerExit(const PointerEventData& event) override;
    void OnPointerClick(const PointerEventData& event) override;

protected:
    void OnEnable() override { ApplyTint(); }
    void OnDisable() override;

private:
    void ApplyTint();

    bool _interactable = true;
    Ref<Graphic> _targetGraphic;
    ClickEvent _onClick;
    bool _pressed = false;
    bool _over = false;
};

}  // namespace Engine::UI
