// The level-complete screen: a caption and a Next button whose clicks are debounced by ClickTimeout.
#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/PopupBase.h"

namespace Tessel::Pellow::UI {

class LevelCompletePopup final : public PopupBase {
public:
    static constexpr const char* LevelCompleteCaption = "Level {0} Complete";
    static constexpr float ClickTimeout = 0.5f;  // seconds of real time

    template <class V>
    void Reflect(V& v) {
        v.Field("_next", _next);
        v.Field("_text", _text);
    }

    void Init(IRootState& state) override;
    void Dispose(IRootState& state) override;
    void OnNextClick();

    float LastClickTime() const { return _lastClickTime; }

private:
    Engine::Ref<Engine::UI::Button> _next;
    Engine::Ref<Engine::UI::Text> _text;
    float _lastClickTime = -ClickTimeout;
};

}  // namespace Tessel::Pellow::UI
