// A small progress bar with a currency icon, a count and a checkmark, placed along the width of a
// parent rectangle between two fractions of it.
#pragma once

#include <glm/vec2.hpp>

#include "engine/gfx/Sprite.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Tessel::Pellow::UI {

class ProgressBarPart final : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_root", _root);
        v.Field("_condition", _condition);
        v.Field("_progressBar", _progressBar);
        v.Field("_icon", _icon);
        v.Field("_checkmark", _checkmark);
        v.Field("_iconOffset", _iconOffset);
        v.Field("_textOffset", _textOffset);
    }

    // `limit`: where the bar starts (x) and how much of the parent's width it spans (y).
    void Setup(Engine::UI::RectTransform& parent, const Engine::Gfx::Sprite& sprite, glm::vec2 limit,
               float amount);
    void RefreshProgress(float amount);
    void EnableCheckmark(bool on);
    void RefreshText(int amount);
    void Hide();

private:
    void Show();

    Engine::Ref<Engine::UI::RectTransform> _root;
    Engine::Ref<Engine::UI::Text> _condition;
    Engine::Ref<Engine::UI::Image> _progressBar;
    Engine::Ref<Engine::UI::Image> _icon;
    Engine::Ref<Engine::UI::Image> _checkmark;
    float _iconOffset = 0.0f;
    float _textOffset = 0.0f;
};

}  // namespace Tessel::Pellow::UI
