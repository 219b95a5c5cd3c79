// A screen with one restart button; clicks closer together than ClickTimeout count once.
#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "game/ui/PopupBase.h"

namespace Tessel::Pellow::UI {

class LevelRestartPopup final : public PopupBase {
public:
    static constexpr float ClickTimeout = 0.5f;  // seconds of real time

    template <class V>
    void Reflect(V& v) {
        v.Field("_restart", _restart);
    }

    void Init(IRootState& state) override;
    void Dispose(IRootState& state) override;
    void OnRestartClick();

    void SetRestartButton(Engine::UI::Button* button) { _restart = button; }

private:
    Engine::Ref<Engine::UI::Button> _restart;
    float _lastClickTime = -ClickTimeout;
};

}  // namespace Tessel::Pellow::UI
