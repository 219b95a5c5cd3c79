// The opening screen: waits for one tap per show and answers it with TutorialClickedEvent.
#pragma once

#include "engine/ui/PointerHandlers.h"
#include "game/ui/PopupBase.h"

namespace Tessel::Pellow::UI {

class StartPopup final : public PopupBase, public Engine::UI::IPointerClickHandler {
public:
    bool Reusable() const override { return true; }
    void Init(IRootState& state) override;
    void OnPointerClick(const Engine::UI::PointerEventData& event) override;

    bool WaitsForInput() const { return _waitInput; }

private:
    bool _waitInput = false;
};

}  // namespace Tessel::Pellow::UI
