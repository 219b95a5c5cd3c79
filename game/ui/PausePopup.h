// The pause screen: while it shows, play is held (game time, the sound and the level's real-time
// timers stand still, see PlayHold); it offers switches for music, sound effects and vibration (kept
// while the game runs, never saved), and a tap anywhere else resumes. The HUD's pause button and the host
// losing focus bring it up. Fingers already down when it shows (a thumb on the joystick) are let go of:
// they do nothing until lifted, and play after the pause starts from a fresh touch.
#pragma once

#include <memory>

#include <glm/vec4.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Text.h"
#include "game/systems/level/PlayHold.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupType.h"

namespace Tessel::Pellow::UI {

class PausePopup final : public PopupBase, public Engine::UI::IPointerClickHandler {
public:
    // The game shows no loading screen, so the pause screen takes that slot of the UI database.
    static constexpr PopupType ScreenType = PopupType::Loading;
    static constexpr const char* OnCaption = "On";
    static constexpr const char* OffCaption = "Off";

    // Asks the popup manager for the pause screen over whatever shows. Safe between frames (button
    // handlers, the host's focus callback).
    static void RequestShow();

    template <class V>
    void Reflect(V& v) {
        v.Field("_musicSwitch", _musicSwitch);
        v.Field("_musicState", _musicState);
        v.Field("_effectsSwitch", _effectsSwitch);
        v.Field("_effectsState", _effectsState);
        v.Field("_vibrationSwitch", _vibrationSwitch);
        v.Field("_vibrationState", _vibrationState);
        v.Field("_onColor", _onColor);
        v.Field("_offColor", _offColor);
    }

    ~PausePopup() override;

    void Init(IRootState& state) override;
    // Keeps play held while shown.
    void Refresh(IRootState& state) override;
    void Dispose(IRootState& state) override;
    void OnPointerClick(const Engine::UI::PointerEventData& event) override;

    void ToggleMusic();
    void ToggleEffects();
    void ToggleVibration();

    bool WaitsForInput() const { return _waitInput; }
    bool MusicOn() const { return _musicOn; }
    bool EffectsOn() const { return _effectsOn; }
    bool VibrationOn() const { return _vibrationOn; }

protected:
    // A screen destroyed while it shows (the scene ends) gives play back.
    void OnDestroy() override;

private:
    void ApplySettings();
    void ShowSwitch(Engine::UI::Button* button, Engine::UI::Text* label, bool on) const;

    Engine::Ref<Engine::UI::Button> _musicSwitch;
    Engine::Ref<Engine::UI::Text> _musicState;
    Engine::Ref<Engine::UI::Button> _effectsSwitch;
    Engine::Ref<Engine::UI::Text> _effectsState;
    Engine::Ref<Engine::UI::Button> _vibrationSwitch;
    Engine::Ref<Engine::UI::Text> _vibrationState;
    glm::vec4 _onColor{0.36f, 0.78f, 0.45f, 1.0f};
    glm::vec4 _offColor{0.62f, 0.66f, 0.72f, 1.0f};

    bool _waitInput = false;
    bool _paused = false;
    std::weak_ptr<Systems::PlayHold> _hold;  // the running game's, while this screen holds it
    bool _musicOn = true;
    bool _effectsOn = true;
    bool _vibrationOn = true;
    Engine::Ref<Engine::AudioSource> _music;
    Engine::Ref<Engine::AudioSource> _effects;
};

}  // namespace Tessel::Pellow::UI
