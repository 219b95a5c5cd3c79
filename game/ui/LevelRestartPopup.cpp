#include "game/ui/LevelRestartPopup.h"

#include "engine/base/Time.h"
#include "game/events/UIRestartClickEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::UI {

void LevelRestartPopup::Init(IRootState& state) {
    PopupBase::Init(state);
    // So the first click after every show is accepted.
    _lastClickTime = -ClickTimeout;
    if (Engine::UI::Button* button = _restart.Get())
        button->OnClick().AddListener([this] { OnRestartClick(); });
}

void LevelRestartPopup::Dispose(IRootState& state) {
    PopupBase::Dispose(state);
    if (Engine::UI::Button* button = _restart.Get()) button->OnClick().RemoveAllListeners();
}

void LevelRestartPopup::OnRestartClick() {
    // Real time, so the debounce holds whatever the game's time scale.
    const float now = Engine::Time::RealTimeSinceStartup();
    if (now - _lastClickTime <= ClickTimeout) return;
    _lastClickTime = now;
    Framework::ChannelBus<Events::UIRestartClickEvent>::Channel += Events::UIRestartClickEvent{};
}

}  // namespace Tessel::Pellow::UI
