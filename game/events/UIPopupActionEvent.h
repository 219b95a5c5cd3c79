// A request to the popup manager: show, hide, clear or go back. The flags are bytes so the request
// stays an 8-byte record.
// Pushed by: LifeCycleSystem (HUD and shop popups), PausePopup's buttons between frames.
// Taken by: UISystem, all.
// Cleared by: nobody else.
#pragma once

#include <cstdint>

#include "game/ui/PopupAction.h"
#include "game/ui/PopupType.h"

namespace Tessel::Pellow {

struct UIPopupActionEvent {
    UI::PopupType Type{};  // ignored by Clear and Back
    UI::PopupAction Action{};
    uint8_t StoreState = 0;  // Show only: remember the popup in the history after showing it
    uint8_t GrabFocus = 0;   // Show only: hide the popup on top of the history after showing

    UIPopupActionEvent() = default;
    UIPopupActionEvent(UI::PopupType type, UI::PopupAction action, bool storeState, bool grabFocus)
        : Type(type), Action(action), StoreState(storeState ? 1 : 0), GrabFocus(grabFocus ? 1 : 0) {}
    // For Clear and Back, which name no popup.
    explicit UIPopupActionEvent(UI::PopupAction action) : Action(action) {}
};

}  // namespace Tessel::Pellow
