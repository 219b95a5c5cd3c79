// The opening screen: how to play and "Tap to start". It shows over the first level at every start and
// holds play (see PlayHold) until the first touch anywhere on the screen, which it answers with
// TutorialClickedEvent before it hides. On the web that touch is also the one that lets audio play.
#pragma once

#include "engine/ui/PointerHandlers.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupType.h"

namespace Tessel::Pellow::UI {

class StartPopup final : public PopupBase,
                         public Engine::UI::IPointerDownHandler,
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

    bool WaitsForInput() const { return _waitInput; }

protected:
    // A screen destroyed while it shows (the scene ends) gives play back.
    void OnDestroy() override;

private:
    void Start();

    bool _waitInput = false;
    bool _holding = false;
};

}  // namespace Tessel::Pellow::UI
