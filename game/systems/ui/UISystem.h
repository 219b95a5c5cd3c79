// The popup manager: carries out the popup requests (UIPopupActionEvent) in push order, makes one
// popup per type from the UI database's templates on demand, remembers the screens that asked for it
// in a history stack, and refreshes every popup it holds each frame while the history is not empty.
#pragma once

#include <map>
#include <vector>

#include "engine/scene/Ref.h"
#include "game/GlobalState.h"
#include "game/IRootState.h"
#include "game/events/UIPopupActionEvent.h"
#include "game/systems/IGameSystem.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupType.h"

namespace Tessel::Pellow::Systems {

class UISystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState& state) override;
    // ProcessEvents, then ProcessPopups.
    void Refresh(GlobalState& state) override;
    // Disposes every popup that still exists; hides and destroys nothing.
    void Dispose(GlobalState& state) override;

    // The steps of Refresh, over the narrow root state so the manager can run without a whole game.
    void ProcessEvents(IRootState& state);
    void ProcessPopups(IRootState& state);
    void Apply(IRootState& state, const UIPopupActionEvent& request);

    void ShowPopup(IRootState& state, UI::PopupType type);
    // The held instance, or a new one from the template; nullptr without a template or canvas root.
    UI::PopupBase* FetchPopup(IRootState& state, UI::PopupType type);
    void HidePopup(IRootState& state, UI::PopupType type);
    void HidePopupInternal(IRootState& state, UI::PopupBase& popup, bool remove);
    void Clear(IRootState& state);

    // The held instance of a type whose object still exists, or nullptr.
    UI::PopupBase* Find(UI::PopupType type) const;
    const std::vector<UI::PopupType>& History() const { return _history; }
    int PopupCount() const { return static_cast<int>(_popups.size()); }

private:
    std::map<UI::PopupType, Engine::Ref<UI::PopupBase>> _popups;
    std::vector<UI::PopupType> _history;  // back() is the top
    std::vector<UI::PopupType> _removals;
};

}  // namespace Tessel::Pellow::Systems
