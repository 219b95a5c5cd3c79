/*
 * Sets the caption on each show and records when Next was last accepted, in real time, so the
 * game's time scale has no effect.
 */
#include "game/ui/LevelCompletePopup.h"

#include "engine/base/Time.h"
#include "game/ui/CaptionHelper.h"

namespace Tessel::Pellow::UI {

void LevelCompletePopup::Init(IRootState& state) {
    PopupBase::Init(state);
    _lastClickTime = -ClickTimeout;
    // The screen is told no level number, so it always names the first one.
    if (Engine::UI::Text* text = _text.Get()) text->SetText(CaptionHelper::Format(LevelCompleteCaption, 1));
    if (Engine::UI::Button* button = _next.Get()) button->OnClick().AddListener([this] { OnNextClick(); });
}

void LevelCompletePopup::Dispose(IRootState& state) {
    PopupBase::Dispose(state);
    if (Engine::UI::Button* button = _next.Get()) button->OnClick().RemoveAllListeners();
}

void LevelCompletePopup::OnNextClick() {
    const float now = Engine::Time::RealTimeSinceStartup();
    // Rejected clicks don't extend the wait: after one accepted at 1.0, a click at 1.4 is ignored
    // and one at 1.6 passes.
    if (now - _lastClickTime <= ClickTimeout) return;
    _lastClickTime = now;
}

}  // namespace Tessel::Pellow::UI
