#include "game/ui/PausePopup.h"

#include "engine/haptics/Haptics.h"
#include "engine/ui/EventSystem.h"
#include "game/GlobalState.h"
#include "game/events/UIPopupActionEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/level/PlayHold.h"

namespace Tessel::Pellow::UI {

void PausePopup::RequestShow() {
    Framework::ChannelBus<UIPopupActionEvent>::Channel +=
        UIPopupActionEvent(ScreenType, PopupAction::Show, false, false);
}

PausePopup::~PausePopup() {
    OnDestroy();
}

void PausePopup::OnDestroy() {
    if (!_paused) return;
    _paused = false;
    if (const auto hold = _hold.lock()) hold->Release(nullptr, true);
}

void PausePopup::Init(IRootState& state) {
    PopupBase::Init(state);
    _waitInput = true;
    if (const auto* global = dynamic_cast<const GlobalState*>(&state)) {
        _music = global->BackgroundAudioSource();
        _effects = global->AudioSource();
        // Only the running game is held; the screen alone (a preview, a test of its layout) is not.
        if (!_paused) {
            _hold = global->PlayHold();
            global->PlayHold()->Acquire(true);
            _paused = true;
        }
    }
    // A thumb held on the joystick through the pause would steer again on resume: every finger down
    // now lets go of what it held, and play takes fresh touches only.
    if (Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current()) events->CancelAll();
    if (Engine::UI::Button* button = _musicSwitch.Get())
        button->OnClick().AddListener([this] { ToggleMusic(); });
    if (Engine::UI::Button* button = _effectsSwitch.Get())
        button->OnClick().AddListener([this] { ToggleEffects(); });
    if (Engine::UI::Button* button = _vibrationSwitch.Get())
        button->OnClick().AddListener([this] { ToggleVibration(); });
    ApplySettings();
}

void PausePopup::Refresh(IRootState& state) {
    if (!Active() || !_paused) return;
    if (const auto hold = _hold.lock()) hold->Hold(dynamic_cast<GlobalState*>(&state));
}

void PausePopup::Dispose(IRootState& state) {
    PopupBase::Dispose(state);
    for (Engine::UI::Button* button : {_musicSwitch.Get(), _effectsSwitch.Get(), _vibrationSwitch.Get()})
        if (button != nullptr) button->OnClick().RemoveAllListeners();
    if (_paused) {
        _paused = false;
        if (const auto hold = _hold.lock()) hold->Release(dynamic_cast<GlobalState*>(&state), true);
    }
}

void PausePopup::OnPointerClick(const Engine::UI::PointerEventData&) {
    if (!_waitInput) return;
    _waitInput = false;
    // The manager hides the screen, which gives time and sound back.
    Framework::ChannelBus<UIPopupActionEvent>::Channel +=
        UIPopupActionEvent(Type(), PopupAction::Hide, false, false);
}

void PausePopup::ToggleMusic() {
    _musicOn = !_musicOn;
    ApplySettings();
}

void PausePopup::ToggleEffects() {
    _effectsOn = !_effectsOn;
    ApplySettings();
}

void PausePopup::ToggleVibration() {
    _vibrationOn = !_vibrationOn;
    ApplySettings();
}

void PausePopup::ApplySettings() {
    if (Engine::AudioSource* music = _music.Get()) music->SetMute(!_musicOn);
    if (Engine::AudioSource* effects = _effects.Get()) effects->SetMute(!_effectsOn);
    // The vibration system switches haptics on when it starts; from then on this switch decides.
    Engine::Haptics& haptics = Engine::Haptics::Current();
    if (haptics.Enabled() != _vibrationOn) haptics.SetEnabled(_vibrationOn);
    ShowSwitch(_musicSwitch.Get(), _musicState.Get(), _musicOn);
    ShowSwitch(_effectsSwitch.Get(), _effectsState.Get(), _effectsOn);
    ShowSwitch(_vibrationSwitch.Get(), _vibrationState.Get(), _vibrationOn);
}

void PausePopup::ShowSwitch(Engine::UI::Button* button, Engine::UI::Text* label, bool on) const {
    if (button != nullptr)
        if (Engine::UI::Graphic* graphic = button->TargetGraphic())
            graphic->SetColor(on ? _onColor : _offColor);
    if (label != nullptr) label->SetText(on ? OnCaption : OffCaption);
}

}  // namespace Tessel::Pellow::UI
