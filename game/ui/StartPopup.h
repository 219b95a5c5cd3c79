// The opening screen: how to play and "Tap to start". It shows over the first level at every start and
// holds play (see PlayHold) until the first touch anywhere on the screen, which it answers with
// TutorialClickedEvent before it hides. On the web that touch is also the one that lets audio play.
// A direction key (the keyboard's joystick pointer) that starts the game and stays held is handed on to
// the joystick once the screen is gone, so the figure walks without a second press.
#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "engine/ui/PointerHandlers.h"
#include "game/systems/level/PlayHold.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupType.h"

namespace Tessel::Pellow::UI {

class StartPopup final : public PopupBase,
                         public Engine::UI::IPointerDownHandler,
                         public Engine::UI::IDragHandler,
                         public Engine::UI::IPointerUpHandler,
                         public Engine::UI::IPointerClickHandler {
public:
    // The slot of the UI database that the opening screen takes.
    static constexpr PopupType ScreenType = PopupType::Tutorial;

    // Asks the popup manager for the opening screen over whatever shows.
    static void RequestShow();

    ~StartPopup() override;

    bool Reusable() const override { return true; }
    void Init(IRootState& state) override;
    void Refresh(IRootState& state) override;
    void Dispose(IRootState& state) override;
    // A touch starts the game as it comes down, wherever it lands on the screen; the click that
    // follows finds the screen gone.
    void OnPointerDown(const Engine::UI::PointerEventData& event) override;
    void OnPointerClick(const Engine::UI::PointerEventData& event) override;
    void OnDrag(const Engine::UI::PointerEventData& event) override;
    void OnPointerUp(const Engine::UI::PointerEventData& event) override;

    bool WaitsForInput() const { return _waitInput; }

protected:
    // A screen destroyed while it shows (the scene ends) gives play back.
    void OnDestroy() override;

private:
    void Start();

    // Presses the held direction keys again on what lies beneath, now that the screen is gone.
    void HandOnHeldKeys();

    bool _waitInput = false;
    bool _holding = false;
    std::weak_ptr<Systems::PlayHold> _hold;  // the running game's, while this screen holds it
    bool _keysHeld = false;                  // the keyboard's pointer started the game and is still down
    glm::vec2 _keysPressedAt{0.0f};
    glm::vec2 _keysAt{0.0f};
};

}  // namespace Tessel::Pellow::UI
