#include "game/ui/StartPopup.h"

#include "engine/input/PointerEvent.h"
#include "engine/input/PointerQueue.h"
#include "game/GlobalState.h"
#include "game/events/TutorialClickedEvent.h"
#include "game/events/UIPopupActionEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/level/PlayHold.h"

namespace Tessel::Pellow::UI {

void StartPopup::RequestShow() {
    Framework::ChannelBus<UIPopupActionEvent>::Channel +=
        UIPopupActionEvent(ScreenType, PopupAction::Show, false, false);
}

StartPopup::~StartPopup() {
    OnDestroy();
}

void StartPopup::OnDestroy() {
    if (!_holding) return;
    _holding = false;
    if (const auto hold = _hold.lock()) hold->Release(nullptr, false);
}

void StartPopup::Init(IRootState& state) {
    PopupBase::Init(state);
    _waitInput = true;
    // Only the running game is held; the screen alone (a preview, a test of its layout) is not.
    if (auto* global = dynamic_cast<GlobalState*>(&state); global != nullptr && !_holding) {
        _hold = global->PlayHold();
        global->PlayHold()->Acquire(false);
        _holding = true;
    }
}

void StartPopup::Refresh(IRootState& state) {
    if (!Active() || !_holding) return;
    if (const auto hold = _hold.lock()) hold->Hold(dynamic_cast<GlobalState*>(&state));
}

void StartPopup::Dispose(IRootState& state) {
    PopupBase::Dispose(state);
    HandOnHeldKeys();
    if (_holding) {
        _holding = false;
        if (const auto hold = _hold.lock()) hold->Release(dynamic_cast<GlobalState*>(&state), false);
    }
}

void StartPopup::OnPointerDown(const Engine::UI::PointerEventData& event) {
    if (_waitInput && event.PointerId == Engine::VirtualJoystickPointerId) {
        _keysHeld = true;
        _keysPressedAt = _keysAt = event.Position;
    }
    Start();
}

void StartPopup::OnDrag(const Engine::UI::PointerEventData& event) {
    if (event.PointerId == Engine::VirtualJoystickPointerId) _keysAt = event.Position;
}

void StartPopup::OnPointerUp(const Engine::UI::PointerEventData& event) {
    if (event.PointerId == Engine::VirtualJoystickPointerId) _keysHeld = false;
}

void StartPopup::HandOnHeldKeys() {
    if (!_keysHeld) return;
    _keysHeld = false;
    // Delivered before the next frame, when the screen no longer covers the joystick: the release
    // ends the press the screen took, and the joystick gets the keys' press and their deflection.
    using Engine::PointerEventType;
    Engine::PointerQueue::Push({PointerEventType::Up, Engine::VirtualJoystickPointerId, _keysAt});
    Engine::PointerQueue::Push({PointerEventType::Down, Engine::VirtualJoystickPointerId, _keysPressedAt});
    if (_keysAt != _keysPressedAt)
        Engine::PointerQueue::Push({PointerEventType::Drag, Engine::VirtualJoystickPointerId, _keysAt});
}

void StartPopup::OnPointerClick(const Engine::UI::PointerEventData&) {
    Start();
}

void StartPopup::Start() {
    if (!_waitInput) return;
    _waitInput = false;
    Framework::ChannelBus<Events::TutorialClickedEvent>::Channel += Events::TutorialClickedEvent{};
    // The manager hides the screen, which lets play go on.
    Framework::ChannelBus<UIPopupActionEvent>::Channel +=
        UIPopupActionEvent(Type(), PopupAction::Hide, false, false);
}

}  // namespace Tessel::Pellow::UI
