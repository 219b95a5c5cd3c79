/*
 * Turns pointer events into two flags, _pressed and _over, and picks the target graphic's tint
 * from them and from _interactable. The pressed colour needs both flags, so sliding off a held
 * button shows the normal colour and sliding back shows the pressed one again. Listeners run from
 * the click event alone, whatever the flags say.
 */
#include "engine/ui/Button.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Engine::UI {

void Button::RegisterComponent() {
    ComponentRegistry::Register<Button>("Button");
}

void Button::SetInteractable(bool on) {
    _interactable = on;
    if (!on) _pressed = false;
    ApplyTint();
}

Graphic* Button::TargetGraphic() const {
    if (Graphic* set = _targetGraphic.Get()) return set;
    return GetGameObject().GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* graphic) {
    // Must come before the assignment, after which TargetGraphic no longer finds the old graphic
    // and it would keep its tint.
    if (Graphic* old = TargetGraphic()) old->SetTint(glm::vec4(1.f));
    _targetGraphic = graphic;
    ApplyTint();
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!_interactable) return;
    _pressed = true;
    _over = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
    _pressed = false;
    ApplyTint();
}

void Button::OnPointerEnter(const PointerEventData&) {
    _over = true;
    ApplyTint();
}

void Button::OnPointerExit(const PointerEventData&) {
    _over = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!_interactable || !IsActiveAndEnabled()) return;
    _onClick.Invoke();
}

void Button::OnDisable() {
    _pressed = false;
    _over = false;
    if (Graphic* graphic = TargetGraphic()) graphic->SetTint(NormalColor);
}

void Button::ApplyTint() {
    Graphic* graphic = TargetGraphic();
    if (!graphic) return;
    graphic->SetTint(!_interactable ? DisabledColor : IsPressed() ? PressedColor : NormalColor);
}

}  // namespace Engine::UI
