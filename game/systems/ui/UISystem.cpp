/*
 * Popup requests are applied first and the held popups refreshed afterwards, so a popup shown this
 * frame is refreshed in the same frame if the history is not empty. One map keeps the instance of
 * each type, and the history keeps the types that asked to be stored. A popup that is not reusable
 * destroys itself when hidden, so its map entry has to be erased along with it.
 */
#include "game/systems/ui/UISystem.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/db/DbManager.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;
using UI::PopupAction;
using UI::PopupBase;
using UI::PopupType;

void UISystem::Init(GlobalState&) {
    _popups.clear();
    _history.clear();
    _history.reserve(8);
    _removals.reserve(16);
}

void UISystem::Refresh(GlobalState& state) {
    ProcessEvents(state);
    ProcessPopups(state);
}

void UISystem::Dispose(GlobalState& state) {
    for (auto& [type, popup] : _popups)
        if (PopupBase* live = popup.Get()) live->Dispose(state);
}

void UISystem::ProcessEvents(IRootState& state) {
    const auto& channel = ChannelBus<UIPopupActionEvent>::Channel;
    if (!ChannelHelper::CanDrain(channel)) return;
    // A popup's Init may push further requests; they are carried out in this same loop.
    for (auto request = ChannelHelper::Pull(channel); request.HasValue;
         request = ChannelHelper::Pull(channel))
        Apply(state, request.Value);
}

void UISystem::Apply(IRootState& state, const UIPopupActionEvent& request) {
    switch (request.Action) {
        case PopupAction::Show:
            // The order matters: the hide must see the previous screen on top, so the new type is
            // pushed last. With history [A], showing B with GrabFocus and StoreState shows B,
            // hides A and leaves [A, B].
            ShowPopup(state, request.Type);
            if (request.GrabFocus != 0 && !_history.empty()) HidePopup(state, _history.back());
            if (request.StoreState != 0) _history.push_back(request.Type);
            break;
        case PopupAction::Hide:
            HidePopup(state, request.Type);
            break;
        case PopupAction::Clear:
            Clear(state);
            break;
        case PopupAction::Back:
            // Needs a screen to return to: [A, B] hides B, shows A and leaves [A], while a single
            // entry stays as it is.
            if (_history.size() >= 2) {
                const PopupType top = _history.back();
                _history.pop_back();
                HidePopup(state, top);
                ShowPopup(state, _history.back());
            }
            break;
    }
}

void UISystem::ShowPopup(IRootState& state, PopupType type) {
    PopupBase* popup = FetchPopup(state, type);
    // A popup already on screen is left alone, so it does not run Init a second time.
    if (popup == nullptr || popup->Active()) return;
    popup->InitIndex(static_cast<int>(type));
    popup->Init(state);
    popup->Show();
}

PopupBase* UISystem::FetchPopup(IRootState& state, PopupType type) {
    // Find also gives nullptr for an entry whose object is gone, so a destroyed popup is made anew
    // from its template.
    if (PopupBase* held = Find(type)) return held;
    Engine::Transform* root = state.CanvasRoot().Get();
    if (root == nullptr) return nullptr;
    const auto* entry = state.DbManager().UIDb().Find(static_cast<int>(type));
    if (entry == nullptr) return nullptr;
    PopupBase* model = entry->Get();
    if (model == nullptr) return nullptr;
    PopupBase& copy = model->GetGameObject().GetScene().Instantiate(*model);
    copy.Bind(*root);
    // Overwrites a dead entry of the same type, if there is one.
    _popups[type] = Engine::Ref<PopupBase>(copy);
    return &copy;
}

// The history is not touched, so a hidden type that is still stored there can be shown again by
// Back.
void UISystem::HidePopup(IRootState& state, PopupType type) {
    PopupBase* popup = Find(type);
    if (popup != nullptr && popup->Active()) HidePopupInternal(state, *popup, true);
}

// Clear passes remove as false because it is walking _popups, and erasing the current entry here
// would invalidate its iterator.
void UISystem::HidePopupInternal(IRootState& state, PopupBase& popup, bool remove) {
    // Read before Hide: a popup that is not reusable destroys itself there.
    const bool reusable = popup.Reusable();
    const PopupType type = popup.Type();
    // Dispose must come before Hide, after which the object may no longer exist.
    popup.Dispose(state);
    popup.Hide();
    if (!reusable && remove) _popups.erase(type);
}

void UISystem::Clear(IRootState& state) {
    _removals.clear();
    for (auto& [type, ref] : _popups) {
        PopupBase* popup = ref.Get();
        if (popup == nullptr) {
            _removals.push_back(type);
            continue;
        }
        if (!popup->Active()) continue;
        // Noted before the hide, since the popup cannot be asked afterwards.
        if (!popup->Reusable()) _removals.push_back(type);
        HidePopupInternal(state, *popup, false);
    }
    // Erased only now that the walk over the map is over. Reusable popups and inactive ones that
    // still exist keep their entries.
    for (PopupType type : _removals)
        _popups.erase(type);
    _removals.clear();
    _history.clear();
}

void UISystem::ProcessPopups(IRootState& state) {
    // A popup shown without StoreState gets no Refresh as long as no screen is stored.
    if (_popups.empty() || _history.empty()) return;
    for (auto& [type, ref] : _popups)
        if (PopupBase* popup = ref.Get()) popup->Refresh(state);
}

PopupBase* UISystem::Find(PopupType type) const {
    const auto it = _popups.find(type);
    return it == _popups.end() ? nullptr : it->second.Get();
}

}  // namespace Tessel::Pellow::Systems
