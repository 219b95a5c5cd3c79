/*
 * Places a bar, icon and count inside a parent rectangle and switches their graphics on and off.
 * Setup does the whole layout from the parent's current width and ends with the count visible and
 * the checkmark off. After that, the refresh methods change only the fill and the number, so a
 * parent that changes width needs another Setup.
 */
#include "game/ui/ProgressBarPart.h"

#include <string>

#include "engine/scene/GameObject.h"

namespace Tessel::Pellow::UI {

void ProgressBarPart::Setup(Engine::UI::RectTransform& parent, const Engine::Gfx::Sprite& sprite,
                            glm::vec2 limit, float amount) {
    const float width = parent.GetRect().Width();
    if (Engine::UI::RectTransform* root = _root.Get()) {
        root->GetTransform().SetParent(&parent.GetTransform(), false);
        root->SetAnchoredPosition({0.0f, 0.0f});
        root->GetTransform().SetLocalScale(glm::vec3(1.0f));
    }
    if (Engine::UI::Image* bar = _progressBar.Get()) {
        Engine::UI::RectTransform& rect = bar->GetRectTransform();
        rect.SetAnchoredPosition({limit.x * width, 0.0f});
        rect.SetSizeDelta({limit.y * width, rect.SizeDelta().y});
        bar->SetFillAmount(amount);
    }
    // Right edge for icon and count: with width 400, limit (0.25, 0.5) and _iconOffset 10 this is
    // 400 * 0.75 - 10 = 290. A 40 wide icon then goes to 270, and the count to 250 less
    // _textOffset.
    const float end = width * (limit.x + limit.y) - _iconOffset;
    // Stays 0 without an icon, so the count moves up to the edge itself.
    float iconWidth = 0.0f;
    if (Engine::UI::Image* icon = _icon.Get()) {
        icon->SetSprite(sprite);
        iconWidth = icon->GetRectTransform().GetRect().Width();
        icon->GetRectTransform().SetAnchoredPosition({end - 0.5f * iconWidth, 0.0f});
    }
    if (Engine::UI::Text* text = _condition.Get())
        text->GetRectTransform().SetAnchoredPosition({end - iconWidth - _textOffset, 0.0f});
    // Show leaves count and checkmark alone, so after a Hide this call is what brings the count
    // back.
    EnableCheckmark(false);
    Show();
}

void ProgressBarPart::RefreshProgress(float amount) {
    if (Engine::UI::Image* bar = _progressBar.Get()) bar->SetFillAmount(amount);
}

void ProgressBarPart::EnableCheckmark(bool on) {
    if (Engine::UI::Image* checkmark = _checkmark.Get()) checkmark->SetEnabled(on);
    if (Engine::UI::Text* text = _condition.Get()) text->SetEnabled(!on);
}

void ProgressBarPart::RefreshText(int amount) {
    if (Engine::UI::Text* text = _condition.Get()) text->SetText(std::to_string(amount));
}

void ProgressBarPart::Hide() {
    for (Engine::UI::Graphic* graphic :
         {static_cast<Engine::UI::Graphic*>(_progressBar.Get()),
          static_cast<Engine::UI::Graphic*>(_icon.Get()), static_cast<Engine::UI::Graphic*>(_condition.Get()),
          static_cast<Engine::UI::Graphic*>(_checkmark.Get())})
        if (graphic != nullptr) graphic->SetEnabled(false);
}

void ProgressBarPart::Show() {
    if (Engine::UI::Image* bar = _progressBar.Get()) bar->SetEnabled(true);
    if (Engine::UI::Image* icon = _icon.Get()) icon->SetEnabled(true);
}

}  // namespace Tessel::Pellow::UI
